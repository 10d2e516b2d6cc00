/*
 * Decodes and encodes single code points in UTF-8 and UTF-16. The decoders read one step at a
 * given position and report how far to advance, leaving it to the caller what stands in for
 * invalid input. The encoders append to the caller's string and check nothing, so the caller
 * decides beforehand what may be written.
 */
#include "platform/utf8_codec.h"

namespace stampwise::utf {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// The position must lie inside the bytes, as the lead byte is read unchecked. For E2 82 AC the
// lead leaves 2, the next byte makes 0x82, and the last makes U+20AC with length 3.
Utf8Step DecodeUtf8(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return {true, lead, 1};
  std::size_t length = 0;
  char32_t code_point = 0;
  // The allowed range of the second byte excludes overlong forms, surrogates and values past
  // U+10FFFF (Unicode 15, table 3-7).
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07u;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    // A stray continuation byte, or a lead that UTF-8 does not use, is skipped alone.
    return {false, 0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Cut off by the end: the bytes accepted so far count as one invalid step.
    if (at + i >= bytes.size()) return {false, 0, i};
    const auto byte = static_cast<unsigned char>(bytes[at + i]);
    const bool in_range = i == 1 ? byte >= second_low && byte <= second_high : IsContinuation(byte);
    // The offending byte is not consumed, since it may start a valid sequence: E2 82 41 gives an
    // invalid step of 2, then the letter A.
    if (!in_range) return {false, 0, i};
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  return {true, code_point, length};
}

Utf16Step DecodeUtf16(std::u16string_view text, std::size_t at) {
  const char16_t unit = text[at];
  if (unit < 0xD800 || unit > 0xDFFF) return {true, unit, 1};
  // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x3D and 0x200,
  // hence 0x10000 + 0xF400 + 0x200 = U+1F600.
  if (unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
    const char32_t high = unit - 0xD800u;
    const char32_t low = text[at + 1] - 0xDC00u;
    return {true, 0x10000 + (high << 10) + low, 2};
  }
  return {false, unit, 1};
}

// Picks the shortest form by range. A surrogate value would be written as three bytes that
// DecodeUtf8 rejects, so strict callers replace it first.
void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// Expects at most U+10FFFF; a value below 0x10000 is written as it stands, even a surrogate.
void AppendUtf16(std::u16string& out, char32_t code_point) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
  } else {
    // The 20 bits left are split in halves: U+1F600 leaves 0xF600, giving D83D and DE00.
    const char32_t offset = code_point - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
  }
}

}  // namespace stampwise::utf
