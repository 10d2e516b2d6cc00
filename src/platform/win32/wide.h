#pragma once
// char16_t and wchar_t are the same UTF-16 code units on Windows.
#include <string>
#include <string_view>

namespace stampwise::platform::win32 {

inline std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }
inline std::u16string Narrow16(std::wstring_view text) { return {text.begin(), text.end()}; }

}  // namespace stampwise::platform::win32
