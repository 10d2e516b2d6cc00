/*
 * Converts text between UTF-16 and UTF-8 one code point at a time. Both loops take a decoded step,
 * append its code point or the replacement character, and advance by the step's length, which is
 * at least 1, so they end on malformed input too. The ASCII helpers work unit by unit without the
 * decoder.
 */
#include "platform/text.h"

#include "platform/utf8_codec.h"

namespace stampwise {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // A first guess only: one UTF-16 unit can need three bytes, and the string then grows.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const utf::Utf16Step step = utf::DecodeUtf16(text, at);
    utf::AppendUtf8(out, step.valid ? step.code_point : utf::kReplacement);
    at += step.length;
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const utf::Utf8Step step = utf::DecodeUtf8(text, at);
    utf::AppendUtf16(out, step.valid ? step.code_point : utf::kReplacement);
    at += step.length;
  }
  return out;
}

std::u16string AsciiToU16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, 0xE9 would be negative and pass the test below without this cast.
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(byte < 0x80 ? static_cast<char16_t>(byte) : u'\uFFFD');
  }
  return out;
}

std::u16string AsciiLower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    // Letters outside A to Z keep their case, whatever the locale.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

}  // namespace stampwise
