/*
 * Puts code units together and takes them apart by shifts, so the machine's own byte order does
 * not matter, and walks UTF-8 one decoded sequence at a time. Surrogates are not paired or
 * checked.
 */
#include "platform/byte_text.h"

#include "platform/utf8_codec.h"

namespace stampwise {

std::u16string Utf16FromBytes(std::span<const std::uint8_t> bytes, bool big_endian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Three bytes give one unit: the test on at + 1 stops before the odd one.
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const unsigned first = bytes[at];
    const unsigned second = bytes[at + 1];
    text.push_back(
        static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first));
  }
  return text;
}

std::vector<std::uint8_t> Utf16LittleEndianBytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

std::optional<std::size_t> FirstInvalidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const utf::Utf8Step step = utf::DecodeUtf8(bytes, at);
    if (!step.valid) return at;
    // Steps over a whole sequence, so a failure is reported at the start of the bad one.
    at += step.length;
  }
  return std::nullopt;
}

}  // namespace stampwise
