/*
 * Keeps run records as files in one folder under the user's local application data. A record is
 * either created for appending under a fresh time-based name or opened by name for reading. Writes
 * go straight to the file handle, while flushes run at once or through a background sync that
 * shares that handle. Listing and removal work on names alone. Functions that take a name check it
 * before they build a path from it.
 */
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/background_sync.h"
#include "platform/run_record_names.h"
#include "platform/run_store.h"
#include "platform/win32/handle.h"
#include "platform/win32/win32_error.h"

namespace stampwise::platform {

namespace {

using win32::LastError;
using win32::UniqueHandle;

constexpr int kNameAttempts = 1000;

// %LOCALAPPDATA%\Stampwise\runs, made when missing; empty without LOCALAPPDATA.
std::wstring RunsFolder() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH + 1);
  // On success the length leaves out the terminator; when the buffer is too small it is the size
  // needed, which is above MAX_PATH. Both that and an unset variable give an empty folder.
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring folder = std::wstring(base, length) + L"\\Stampwise";
  // One level is made at a time, as CreateDirectoryW does not make parents. Results are ignored
  // because the folder mostly exists; a real failure shows up when a file in it is opened.
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"\\runs";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Record names are ASCII.
std::wstring Wide(std::string_view text) { return std::wstring(text.begin(), text.end()); }

Status FlushToDisk(HANDLE handle) {
  return FlushFileBuffers(handle) ? Status() : Status(LastError());
}

}  // namespace

// Sits behind a pointer, so moving a RunRecordFile leaves the handle and the sync object at their
// place.
struct RunRecordFile::State {
  State(UniqueHandle opened, std::string named)
      : handle(std::move(opened)), name(std::move(named)) {}

  UniqueHandle handle;
  std::string name;
  // Must stay declared after the handle: members are initialised in this order and the callback
  // copies the raw handle value. Destruction runs in reverse, so the sync object goes before the
  // handle is closed.
  BackgroundSync sync{[handle = handle.get()] { return FlushToDisk(handle); }};
};

RunRecordFile::RunRecordFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
RunRecordFile::RunRecordFile(RunRecordFile&&) noexcept = default;
RunRecordFile& RunRecordFile::operator=(RunRecordFile&&) noexcept = default;
RunRecordFile::~RunRecordFile() = default;

// CREATE_NEW makes the file system decide who owns a name, so two processes starting in the same
// instant cannot share a record.
Result<RunRecordFile> RunRecordFile::Create() {
  const std::wstring folder = RunsFolder();
  if (folder.empty()) return FileError::NoStateFolder;
  auto time = std::chrono::system_clock::now();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = RunRecordNameAt(time);
    // Others may read the record while it is written, but none may open it for writing or delete
    // it.
    UniqueHandle handle(CreateFileW((folder + L"\\" + Wide(name)).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
    if (handle.valid()) {
      return RunRecordFile(std::make_unique<State>(std::move(handle), name));
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return LastError();
    // A taken name is retried with a time one microsecond later, so after 1000 attempts the name
    // is at most 999 microseconds ahead of the clock. Other errors end the loop at once.
    time += std::chrono::microseconds(1);
  }
  return win32::Win32Error(ERROR_FILE_EXISTS);
}

Result<RunRecordFile> RunRecordFile::Open(std::string_view name) {
  if (!IsRunRecordName(name)) return win32::Win32Error(ERROR_FILE_NOT_FOUND);
  const std::wstring folder = RunsFolder();
  if (folder.empty()) return FileError::NoStateFolder;
  // Write sharing is needed to open a record whose writer still holds it, since sharing is checked
  // in both directions. With the reparse-point flag a link is opened itself and its target is not
  // followed.
  UniqueHandle handle(CreateFileW((folder + L"\\" + Wide(name)).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) return LastError();
  return RunRecordFile(std::make_unique<State>(std::move(handle), std::string(name)));
}

const std::string& RunRecordFile::Name() const { return state_->name; }

// Writes in pieces of at most 1 MiB, which also keeps each length within a DWORD: 2.5 MiB goes out
// as 1, 1 and 0.5 MiB. After a failure the earlier pieces remain in the file.
Status RunRecordFile::Append(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    if (!WriteFile(state_->handle.get(), bytes.data() + done, chunk, &wrote, nullptr)) {
      return LastError();
    }
    done += wrote;
  }
  return {};
}

Status RunRecordFile::Sync() {
  // The outcome of a flush begun by SyncSoon is collected first; its failure is returned and no
  // new flush is tried.
  if (const Status earlier = state_->sync.Wait(); !earlier.ok()) return earlier;
  return FlushToDisk(state_->handle.get());
}

Status RunRecordFile::SyncSoon() { return state_->sync.Start(); }

Status RunRecordFile::Close() { return Sync(); }

Result<std::uint64_t> RunRecordFile::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(state_->handle.get(), &size)) return LastError();
  return static_cast<std::uint64_t>(size.QuadPart);
}

// Fills the whole span or fails; a range that runs past the end of the file gives
// ERROR_HANDLE_EOF, though the start of the span may already be overwritten.
Status RunRecordFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  std::size_t done = 0;
  while (done < into.size()) {
    OVERLAPPED at{};
    const std::uint64_t position = offset + done;
    // The position travels with the call as two halves: 0x100000002 becomes Offset 2 and
    // OffsetHigh 1.
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1 << 20));
    if (!ReadFile(state_->handle.get(), into.data() + done, chunk, &got, &at)) return LastError();
    if (got == 0) return win32::Win32Error(ERROR_HANDLE_EOF);
    done += got;
  }
  return {};
}

// Returns the records sorted by name. A folder that cannot be searched or holds no match gives an
// empty list, not an error.
Result<std::vector<StoredRunRecord>> ListRunRecords() {
  const std::wstring folder = RunsFolder();
  if (folder.empty()) return FileError::NoStateFolder;
  std::vector<StoredRunRecord> records;
  WIN32_FIND_DATAW data{};
  const HANDLE search = FindFirstFileW((folder + L"\\*.run").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return records;
  do {
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      // In a do-while loop this jumps to the condition, so the search still moves on to the next
      // file.
      continue;
    }
    const std::wstring wide(data.cFileName);
    // Must come before the narrowing below, which would cut U+0141 to 0x41 and turn a foreign name
    // into one with an A.
    if (std::any_of(wide.begin(), wide.end(), [](wchar_t c) { return c > 0x7f; })) continue;
    const std::string name(wide.begin(), wide.end());
    if (!IsRunRecordName(name)) continue;
    records.push_back(
        {name, (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
  } while (FindNextFileW(search, &data));
  FindClose(search);
  std::sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  return records;
}

Status RemoveRunRecord(std::string_view name) {
  if (!IsRunRecordName(name)) return win32::Win32Error(ERROR_FILE_NOT_FOUND);
  const std::wstring folder = RunsFolder();
  if (folder.empty()) return FileError::NoStateFolder;
  // Fails with a sharing violation while a RunRecordFile still holds the record, as neither Create
  // nor Open shares deletion.
  return DeleteFileW((folder + L"\\" + Wide(name)).c_str()) ? Status() : Status(LastError());
}

}  // namespace stampwise::platform
