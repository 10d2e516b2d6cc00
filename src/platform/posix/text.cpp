#include "platform/text.h"

#include <cstdint>

#include "platform/utf8_codec.h"

namespace stampwise::platform {

namespace {

// Bytes that are not part of valid UTF-8 travel as the lone surrogates U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// Names are mostly ASCII, which is the same unit for byte both ways: a run of it is copied
// without decoding. Returns where the run ends.
template <class To, class From>
std::size_t CopyAscii(To& out, From from, std::size_t at) {
  std::size_t end = at;
  while (end < from.size() && static_cast<std::uint32_t>(from[end]) < 0x80) ++end;
  const std::size_t start = out.size();
  out.resize(start + (end - at));
  for (std::size_t i = at; i < end; ++i) {
    out[start + (i - at)] = static_cast<typename To::value_type>(from[i]);
  }
  return end;
}

}  // namespace

std::string PathToNative(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  std::size_t at = 0;
  while ((at = CopyAscii(out, path, at)) < path.size()) {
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
  std::size_t at = 0;
  while ((at = CopyAscii(out, path, at)) < path.size()) {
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
