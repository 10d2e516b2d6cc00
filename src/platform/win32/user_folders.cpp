/*
 * Names the program's settings folder under the roaming application data, without creating it.
 */
#include "platform/user_folders.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

std::u16string UserConfigFolder() {
  const DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", folder.data(), size);
  // The size includes the terminator, the length does not; a length not below the size means the
  // variable grew between the calls.
  if (length == 0 || length >= size) return {};
  folder.resize(length);
  return IncludeTrailingDelimiter(win32::Narrow16(folder)) + u"Stampwise";
}

}  // namespace stampwise::platform
