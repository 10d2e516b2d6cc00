#include "platform/text.h"

#include "platform/utf8_codec.h"

namespace stampwise::platform {

namespace {

// Bytes that are not part of valid UTF-8 travel as the lone surrogates U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

}  // namespace

std::string PathToNative(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t at = 0; at < path.size();) {
    const utf::Utf16Step step = utf::DecodeUtf16(path, at);
    if (step.valid) {
      utf::AppendUtf8(out, step.code_point);
    } else if (IsEscapedByte(path[at])) {
      out.push_back(static_cast<char>(path[at] - kEscapeBase));
    } else {
      // No native name decodes to another lone surrogate, so none can name an existing file.
      utf::AppendUtf8(out, utf::kReplacement);
    }
    at += step.length;
  }
  return out;
}

std::u16string PathFromNative(std::string_view path) {
  std::u16string out;
  out.reserve(path.size());
  for (std::size_t at = 0; at < path.size();) {
    const utf::Utf8Step step = utf::DecodeUtf8(path, at);
    if (step.valid) {
      utf::AppendUtf16(out, step.code_point);
    } else {
      for (std::size_t i = 0; i < step.length; ++i) {
        out.push_back(
            static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(path[at + i])));
      }
    }
    at += step.length;
  }
  return out;
}

std::string ToSystemCodePage(std::u16string_view text) { return PathToNative(text); }

}  // namespace stampwise::platform
