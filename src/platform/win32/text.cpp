/*
 * Converts between the program's UTF-16 text and the narrow forms used on Windows: UTF-8 for
 * paths, and the ANSI code page on request.
 */
#include "platform/text.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace stampwise::platform {

// Windows paths are UTF-16 already; the narrow form is for display only.
std::string PathToNative(std::u16string_view path) { return ToUtf8(path); }

std::u16string PathFromNative(std::string_view path) { return FromUtf8(path); }

std::string ToSystemCodePage(std::u16string_view text) {
  // WideCharToMultiByte treats a length of zero as an error.
  if (text.empty()) return {};
  const std::wstring wide = win32::Wide(text);
  const int length = static_cast<int>(wide.size());
  // The first call only measures. With an explicit length no terminator is counted or written, so
  // the string gets exactly the converted bytes.
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace stampwise::platform
