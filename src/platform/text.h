#pragma once
// UTF-16 is the text of the core; these convert at its edges.
#include <string>
#include <string_view>

namespace stampwise {

// Strict conversions for display and files: an unpaired surrogate or an invalid byte becomes
// U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// ASCII-only helpers for keys, codes and option names.
std::u16string AsciiToU16(std::string_view text);
std::u16string AsciiLower(std::u16string_view text);

}  // namespace stampwise

namespace stampwise::platform {

// Lossless path conversion. POSIX: bytes that are not UTF-8 map to U+DC80..U+DCFF and back,
// so every existing file name survives the round trip. Windows: identity on UTF-16.
std::string PathToNative(std::u16string_view path);
std::u16string PathFromNative(std::string_view path);

// Plain text for a file in the system's code page. Windows: the ANSI code page, where a
// character it lacks becomes "?". POSIX: UTF-8, with the bytes of names that are not UTF-8
// written as they stand on disk.
std::string ToSystemCodePage(std::u16string_view text);

}  // namespace stampwise::platform
