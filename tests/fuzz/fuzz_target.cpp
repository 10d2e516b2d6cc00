/*
 * Turns raw fuzz bytes into text and typed values. The reader cuts what it has read off the front
 * of its span, so the order of calls decides which bytes a value gets.
 */
#include "fuzz/fuzz_target.h"

#include <algorithm>

#include "platform/byte_text.h"
#include "platform/text.h"

namespace stampwise::testing {

std::u16string FuzzText(std::span<const std::uint8_t> input) {
  if (input.size() >= 2 && input[0] == 0xFF && input[1] == 0xFE) {
    return Utf16FromBytes(input.subspan(2), false);
  }
  return FromUtf8({reinterpret_cast<const char*>(input.data()), input.size()});
}

std::uint8_t InputReader::Byte() {
  if (input_.empty()) return 0;
  const std::uint8_t byte = input_.front();
  input_ = input_.subspan(1);
  return byte;
}

std::uint32_t InputReader::Uint32() {
  std::uint32_t value = 0;
  // Low byte first: 01 02 00 00 gives 0x0201, and bytes past the end count as zero.
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
  return value;
}

std::vector<std::uint8_t> InputReader::Bytes() {
  const std::size_t count = std::min<std::size_t>(Byte(), input_.size());
  std::vector<std::uint8_t> bytes(input_.begin(),
                                  input_.begin() + static_cast<std::ptrdiff_t>(count));
  input_ = input_.subspan(count);
  return bytes;
}

std::u16string InputReader::Text() {
  const std::size_t count = Byte();
  std::u16string text;
  // Stops at the end even if count asks for more. 02 41 gives one unit, U+0041: its missing high
  // byte reads as zero.
  for (std::size_t i = 0; i < count && !input_.empty(); ++i) {
    const std::uint8_t low = Byte();
    text.push_back(static_cast<char16_t>(low | (Byte() << 8)));
  }
  return text;
}

}  // namespace stampwise::testing
