#pragma once
// Code-point level UTF-8 and UTF-16 steps shared by the strict and the lossless conversions.
#include <cstddef>
#include <string>
#include <string_view>

namespace stampwise::utf {

inline constexpr char32_t kReplacement = 0xFFFD;

// One decoded UTF-8 sequence: its code point, or none when the bytes are not valid UTF-8; length
// is the count of bytes consumed (the maximal invalid subpart when invalid, at least 1).
struct Utf8Step {
  bool valid = false;
  char32_t code_point = 0;
  std::size_t length = 1;
};
Utf8Step DecodeUtf8(std::string_view bytes, std::size_t at);

// One UTF-16 unit or surrogate pair; an unpaired surrogate comes back as itself with valid false.
struct Utf16Step {
  bool valid = false;
  char32_t code_point = 0;
  std::size_t length = 1;
};
Utf16Step DecodeUtf16(std::u16string_view text, std::size_t at);

void AppendUtf8(std::string& out, char32_t code_point);
void AppendUtf16(std::u16string& out, char32_t code_point);

}  // namespace stampwise::utf
