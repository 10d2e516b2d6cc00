/*
 * Turns text and replies into bytes and back with shifts, so the wire order doesn't depend on the
 * host's, while DecodeFrameLength vets the four header bytes and returns the size that DecodeText
 * takes.
 */
#include "platform/posix/handoff_wire.h"

namespace stampwise::platform::posix {

namespace {

void PutUint32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetUint32(const std::uint8_t* in) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return value;
}

}  // namespace

std::vector<std::uint8_t> EncodeTextFrame(std::u16string_view text) {
  // u"Hi" becomes 04 00 00 00 48 00 69 00: the count covers the text bytes and not itself.
  std::vector<std::uint8_t> frame(4 + 2 * text.size());
  PutUint32(frame.data(), static_cast<std::uint32_t>(2 * text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    frame[4 + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    frame[5 + 2 * i] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return frame;
}

std::optional<std::uint32_t> DecodeFrameLength(const std::uint8_t* header) {
  const std::uint32_t length = GetUint32(header);
  // Zero passes as an empty text; an odd count would split a code unit.
  if (length > kMaxTextBytes || length % 2 != 0) return std::nullopt;
  return length;
}

std::u16string DecodeText(const std::uint8_t* bytes, std::size_t size) {
  // Rounding down drops an odd last byte, so the loop never reads past size.
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  // The text ends at its first NUL, as a NUL-terminated string would.
  if (const auto end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return text;
}

std::array<std::uint8_t, 4> EncodeReply(std::int32_t reply) {
  std::array<std::uint8_t, 4> bytes{};
  // The cast keeps the bit pattern: -2 goes out as FE FF FF FF.
  PutUint32(bytes.data(), static_cast<std::uint32_t>(reply));
  return bytes;
}

std::int32_t DecodeReply(const std::uint8_t* bytes) {
  return static_cast<std::int32_t>(GetUint32(bytes));
}

}  // namespace stampwise::platform::posix
