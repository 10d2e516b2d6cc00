/*
 * Gives the journal positioned access to a regular file through a Win32 handle. ReadAt and WriteAt
 * loop until the whole span is done, and HandleTarget forwards to them with its own handle.
 * OpenJournalled is the way in for recovery: it opens the file a journal names, checks that it is
 * a plain disk file and returns a target that owns the handle. Failures come back as a Status or
 * Result, with a missing file told apart from other errors.
 */
#include "platform/win32/journal_target.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/win32/folder_state.h"
#include "platform/win32/wide.h"

namespace stampwise::platform::win32 {

namespace {

// One call takes its length as a DWORD, so larger spans are split; 2.5 GiB needs at least three
// calls.
constexpr std::size_t kChunk = 0x40000000u;

// Splits the offset into the two halves Win32 expects: 0x100000005 gives Offset 5 and OffsetHigh
// 1.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// Works in both directions: a length beyond the current end extends the file and a smaller one
// cuts it.
Status SetEnd(HANDLE handle, std::uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)) return LastError();
  return {};
}

// An absent drive or an unreachable share counts as missing too, not just an absent file or
// folder.
bool MeansMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_NOT_READY || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME ||
         error == ERROR_INVALID_DRIVE;
}

}  // namespace

Status ReadAt(HANDLE file, std::uint64_t offset, std::span<std::uint8_t> into) {
  while (!into.empty()) {
    OVERLAPPED at = At(offset);
    DWORD read = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(into.size(), kChunk));
    if (!ReadFile(file, into.data(), chunk, &read, &at)) return LastError();
    // A read of nothing would otherwise repeat forever, as neither the span nor the offset would
    // move.
    if (read == 0) return win32::Win32Error(ERROR_HANDLE_EOF);
    into = into.subspan(read);
    offset += read;
  }
  return {};
}

Status WriteAt(HANDLE file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    OVERLAPPED at = At(offset);
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kChunk));
    if (!WriteFile(file, bytes.data(), chunk, &written, &at)) return LastError();
    if (written == 0) return win32::Win32Error(ERROR_WRITE_FAULT);
    bytes = bytes.subspan(written);
    offset += written;
  }
  return {};
}

Result<std::uint64_t> HandleTarget::Length() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_, &size) || size.QuadPart < 0) return LastError();
  return static_cast<std::uint64_t>(size.QuadPart);
}

Status HandleTarget::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  return win32::ReadAt(handle_, offset, into);
}

Status HandleTarget::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  return win32::WriteAt(handle_, offset, bytes);
}

Status HandleTarget::Grow(std::uint64_t length) {
  // Setting the end allocates the room, so that a full volume refuses now.
  return SetEnd(handle_, length);
}

Status HandleTarget::SetLength(std::uint64_t length) { return SetEnd(handle_, length); }

Status HandleTarget::SetModified(FileTime modified) {
  const FILETIME time = ToFiletime(modified);
  // The null arguments leave the creation and last access times as they are.
  if (!SetFileTime(handle_, nullptr, nullptr, &time)) return LastError();
  return {};
}

Status HandleTarget::Flush() {
  if (!FlushFileBuffers(handle_)) return LastError();
  return {};
}

Result<std::unique_ptr<JournalTarget>> OpenJournalled(const JournalSubject& subject) {
  // Others may read the file meanwhile but not write, rename or delete it. The reparse flag opens
  // a link itself, which the attribute check below then refuses.
  UniqueHandle handle(CreateFileW(Wide(FromUtf8(subject.path)).c_str(),
                                  GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) {
    if (MeansMissing(GetLastError()))
      return std::make_error_code(std::errc::no_such_file_or_directory);
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      // A folder at the path refuses to open as a file.
      const DWORD attributes = GetFileAttributesW(Wide(FromUtf8(subject.path)).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return FileError::NotRegularFile;
      }
      // The attribute query may have replaced the last error, so the original code is named
      // outright.
      return win32::Win32Error(ERROR_ACCESS_DENIED);
    }
    return LastError();
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle.get(), &info)) return LastError();
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      GetFileType(handle.get()) != FILE_TYPE_DISK) {
    return FileError::NotRegularFile;
  }
  // The identity comes from the open handle, so it describes the file actually held even if the
  // path names another one later.
  return std::unique_ptr<JournalTarget>(
      std::make_unique<HandleTarget>(std::move(handle), IdentityOf(info)));
}

}  // namespace stampwise::platform::win32
