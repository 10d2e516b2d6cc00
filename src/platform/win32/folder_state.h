#pragma once
// What the Win32 backend keeps inside Folder, File and ReplacementFile. The Win32 calls take
// paths; every write opens the item itself (FILE_FLAG_OPEN_REPARSE_POINT: a link is opened, not
// its target) and checks its identity on that handle before it acts.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/backend_access.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/intent.h"
#include "platform/replacement_file.h"
#include "platform/win32/handle.h"
#include "platform/win32/win32_error.h"

namespace stampwise::platform {

struct Folder::State {
  win32::UniqueHandle handle;  // holds the folder while it is walked
  std::u16string path;         // with a trailing delimiter
  FileIdentity identity;
};

struct File::State {
  win32::UniqueHandle handle;
  std::u16string path;
  FileAccess access = FileAccess::Read;
  FileIdentity identity;
  ContentsWatch watch;
};

struct ReplacementFile::State {
  win32::UniqueHandle handle;
  std::u16string temporary_path;
  std::u16string target_path;
  bool committed = false;
  std::optional<HeldIntent> intent;  // dropped after the destructor removed the temporary name
};

namespace win32 {

inline FileTime ToFileTime(const FILETIME& time) {
  return (static_cast<FileTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

inline FILETIME ToFiletime(FileTime time) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(time & 0xFFFFFFFFu);
  result.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return result;
}

inline FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The item a path names, itself and never a link's target, with the access asked.
UniqueHandle OpenItem(const std::u16string& path, DWORD access, DWORD share);

// SetFileTime with the stamps asked for, the others left as they are.
[[nodiscard]] Status SetHandleTimes(HANDLE handle, const StampWrite& times);

// Fails with FileError::ItemReplaced when the handle holds another item than identity names.
[[nodiscard]] Status CheckIdentity(HANDLE handle, const FileIdentity& identity);

// A name that is one component in a folder.
bool IsEntryName(std::u16string_view name);

}  // namespace win32

}  // namespace stampwise::platform
