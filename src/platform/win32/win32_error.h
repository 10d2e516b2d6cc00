#pragma once
// Win32 error codes with the system's own texts. MinGW's std::system_category reads its codes as
// errno values (its messages come from strerror), so a Win32 code showed another failure's text.
#include <windows.h>

#include <system_error>

namespace stampwise::platform::win32 {

// Messages from FormatMessageW in the user's language; codes compare equal to the std::errc
// conditions they mean (ERROR_ACCESS_DENIED == std::errc::permission_denied, ...).
const std::error_category& Win32Category();

inline std::error_code Win32Error(DWORD code) { return {static_cast<int>(code), Win32Category()}; }

inline std::error_code LastError() { return Win32Error(GetLastError()); }

}  // namespace stampwise::platform::win32
