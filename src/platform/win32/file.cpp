/*
 * Opens, reads, writes and replaces files through Win32 handles. A File keeps its handle, path,
 * access and identity from opening, and later calls work on that handle, so they reach the item
 * that was checked even if its name changes hands. In-place writes go either straight to the
 * handle or through the journal, and a watch, if set, is asked before both. A replacement is built
 * under a temporary name whose intent is noted first, then moved over its target by Commit or
 * removed by the destructor.
 */
#include "platform/file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32/folder_state.h"
#include "platform/win32/intent_recovery.h"
#include "platform/win32/journal_target.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

namespace {

using win32::LastError;
using win32::UniqueHandle;
using win32::Wide;

// ReadFile and WriteFile count in a DWORD, so larger buffers go in pieces of at most 1 GiB.
constexpr DWORD kChunk = 0x40000000u;

DWORD AccessOf(FileAccess access) {
  return access == FileAccess::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
}

// Writes from the handle's current position, so a caller that needs another place must seek first.
// A failure midway leaves the earlier pieces written.
Status WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > kChunk ? kChunk : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return LastError();
    // A success that wrote nothing would otherwise repeat this loop forever.
    if (written == 0) return win32::Win32Error(ERROR_WRITE_FAULT);
    bytes = bytes.subspan(written);
  }
  return {};
}

Result<BY_HANDLE_FILE_INFORMATION> InformationOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastError();
  return info;
}

// A regular file opened itself (a link is opened, and then refused), read sharing only.
Result<File> OpenRegular(const std::u16string& path, FileAccess access,
                         const std::optional<FileIdentity>& expected) {
  // Sharing for reading only keeps others from opening the file to write, rename or delete it
  // while the handle lives. The open itself fails if somebody already has it open for writing.
  UniqueHandle handle(CreateFileW(Wide(path).c_str(), AccessOf(access), FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) return LastError();
  const auto info = InformationOf(handle.get());
  if (!info.ok()) return info.error();
  // Checked on the open handle, so no swap can slip in between check and use. It comes before the
  // type check so that a folder or link put in the item's place is reported as a replacement.
  if (expected && win32::IdentityOf(*info) != *expected) return FileError::ItemReplaced;
  // The disk test also refuses devices and pipes, which have no fixed size to read.
  if ((info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
      GetFileType(handle.get()) != FILE_TYPE_DISK) {
    return FileError::NotRegularFile;
  }
  auto state = std::make_unique<File::State>();
  state->handle = std::move(handle);
  state->path = path;
  state->access = access;
  state->identity = win32::IdentityOf(*info);
  return FileAccessKey::Make(std::move(state));
}

// Reads up to the wanted count from the start of the file; the result is shorter when the file
// ends first.
Result<std::vector<std::uint8_t>> ReadFrom(HANDLE file, std::uint64_t wanted) {
  LARGE_INTEGER start{};
  // Reads and writes share the handle's position, so it may stand anywhere after an earlier call.
  if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return LastError();
  std::vector<std::uint8_t> contents(static_cast<std::size_t>(wanted));
  std::size_t done = 0;
  while (done < contents.size()) {
    const std::size_t left = contents.size() - done;
    const DWORD chunk = left > kChunk ? kChunk : static_cast<DWORD>(left);
    DWORD read = 0;
    if (!ReadFile(file, contents.data() + done, chunk, &read, nullptr)) return LastError();
    if (read == 0) break;
    done += read;
  }
  contents.resize(done);
  return contents;
}

struct Temporary {
  UniqueHandle file;
  std::u16string path;
  std::optional<HeldIntent> intent;  // noted before the name is made
};

// A name of this process and this call beside path; one left behind by a crash is never in the
// way, and the next start removes it.
Result<Temporary> CreateTemporary(const std::u16string& beside) {
  // Shared by all threads and counted up on each attempt, so two calls in this process do not try
  // the same name. Process 4321 starts with .stampwise-4321-0.
  static std::atomic<unsigned> calls{0};
  for (int attempt = 0; attempt < 16; ++attempt) {
    Temporary temporary;
    temporary.path = DirectoryPart(beside) + u".stampwise-" +
                     AsciiToU16(std::to_string(GetCurrentProcessId())) + u"-" +
                     AsciiToU16(std::to_string(calls++));
    // Noted before the file exists: a crash between the two steps leaves a note without a file,
    // not a file nobody knows about.
    auto intent = win32::NoteTemporaryFile(temporary.path);
    if (!intent.ok()) return intent.error();
    temporary.intent.emplace(std::move(*intent));
    // CREATE_NEW refuses an existing name instead of emptying that file, and share mode 0 keeps
    // everyone else out until the handle is closed.
    temporary.file = UniqueHandle(CreateFileW(Wide(temporary.path).c_str(), GENERIC_WRITE, 0,
                                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (temporary.file.valid()) return temporary;
    // Only a taken name is worth another attempt; the next one has a new number and its own
    // intent.
    if (GetLastError() != ERROR_FILE_EXISTS) return LastError();
  }
  return win32::Win32Error(ERROR_FILE_EXISTS);
}

}  // namespace

File::File(std::unique_ptr<State> state) : state_(std::move(state)) {}
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

// The identity from the listing goes along, so an entry that now names another item is refused.
Result<File> Folder::OpenFile(const DirectoryEntry& item, FileAccess access) const {
  if (!win32::IsEntryName(item.name)) return FileError::NameNotRepresentable;
  return OpenRegular(state_->path + item.name, access, item.identity);
}

Result<File> File::OpenPath(std::u16string_view path, FileAccess access) {
  // The path is passed on as a C string, which would end at an embedded NUL and name a different
  // file.
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) {
    return FileError::NameNotRepresentable;
  }
  // No identity is expected here, but a link is still refused, unlike in ReadUserFile.
  return OpenRegular(std::u16string(path), access, std::nullopt);
}

FileIdentity File::Identity() const { return state_->identity; }

Result<std::uint64_t> File::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(state_->handle.get(), &size) || size.QuadPart < 0) return LastError();
  return static_cast<std::uint64_t>(size.QuadPart);
}

Result<std::uint64_t> File::SizeAsOpened() const { return Size(); }

Result<std::vector<std::uint8_t>> File::ReadPrefix(std::size_t max_bytes) const {
  const auto size = Size();
  if (!size.ok()) return size.error();
  // The smaller of size and limit is used, so a generous limit does not allocate more than the
  // file holds.
  return ReadFrom(state_->handle.get(), std::min<std::uint64_t>(*size, max_bytes));
}

Status File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  return win32::ReadAt(state_->handle.get(), offset, into);
}

// Overwrites bytes inside the file and cannot make it longer.
Status File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
  const auto size = Size();
  if (!size.ok()) return size.error();
  // Subtracting avoids the overflow that offset plus length could have. With 100 bytes, offset 90
  // and 20 new bytes, 20 exceeds the 10 left and the write is refused.
  if (offset > *size || bytes.size() > *size - offset) {
    return win32::Win32Error(ERROR_INVALID_PARAMETER);
  }
  if (state_->watch) {
    // Asked before the first byte changes, with the size the file will keep; a failure here leaves
    // the contents untouched.
    if (const Status watched = state_->watch(*this, {{{offset, bytes}}, *size}); !watched.ok()) {
      return watched;
    }
  }
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(state_->handle.get(), position, nullptr, FILE_BEGIN)) return LastError();
  return WriteAll(state_->handle.get(), bytes);
}

// Takes the place of an earlier watch; an empty one turns watching off.
void File::WatchContents(ContentsWatch watch) { state_->watch = std::move(watch); }

// Hands the change to the journal after checking access, that the path still names this file, and
// the watch, in that order. A refusal at any of these leaves the contents alone.
Status File::WriteJournalled(const ContentsChange& change) {
  const State& state = *state_;
  if (state.access != FileAccess::ReadWrite) {
    return win32::Win32Error(ERROR_ACCESS_DENIED);
  }
  // Taken before the change, because the journal is given the last write time from before it.
  const auto info = InformationOf(state.handle.get());
  if (!info.ok()) return info.error();
  // The journal finds the file by its path: only while the name still holds it.
  const UniqueHandle check =
      win32::OpenItem(state.path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (!check.valid()) return LastError();
  if (const Status same = win32::CheckIdentity(check.get(), state.identity); !same.ok()) {
    return same;
  }
  if (state.watch) {
    if (const Status watched = state.watch(*this, change); !watched.ok()) return watched;
  }
  // The writes themselves use the handle already open, not the path.
  win32::HandleTarget target(state.handle.get(), state.identity);
  return WriteThroughJournal(
      target,
      {ToUtf8(state.path), state.identity, std::nullopt, win32::ToFileTime(info->ftLastWriteTime)},
      change);
}

Result<DirectoryEntry> File::Describe() const {
  const auto info = InformationOf(state_->handle.get());
  if (!info.ok()) return info.error();
  DirectoryEntry entry;
  // The name is the one used for opening; the other fields are read afresh from the handle.
  entry.name = NamePart(state_->path);
  entry.identity = win32::IdentityOf(*info);
  entry.attributes = info->dwFileAttributes;
  // The system splits the size in two: high 1 and low 0 mean 4,294,967,296 bytes.
  entry.size = (static_cast<std::uint64_t>(info->nFileSizeHigh) << 32) | info->nFileSizeLow;
  entry.created = win32::ToFileTime(info->ftCreationTime);
  entry.modified = win32::ToFileTime(info->ftLastWriteTime);
  entry.accessed = win32::ToFileTime(info->ftLastAccessTime);
  return entry;
}

Status File::SetTimes(const StampWrite& times) const {
  return win32::SetHandleTimes(state_->handle.get(), times);
}

// Windows may set the archive attribute when a file is written.
bool File::ContentsWriteMayChangeAttributes() const { return true; }

Result<std::vector<std::uint8_t>> ReadUserFile(std::u16string_view path, std::uint64_t max_size) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) {
    return FileError::NameNotRepresentable;
  }
  // A file the user named is followed when it is a link.
  UniqueHandle handle(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return LastError();
  const auto info = InformationOf(handle.get());
  if (!info.ok()) return info.error();
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      GetFileType(handle.get()) != FILE_TYPE_DISK) {
    return FileError::NotRegularFile;
  }
  const std::uint64_t size =
      (static_cast<std::uint64_t>(info->nFileSizeHigh) << 32) | info->nFileSizeLow;
  // Checked before the buffer is allocated; a file of exactly max_size is accepted.
  if (size > max_size) return FileError::TooLarge;
  return ReadFrom(handle.get(), size);
}

// The moves and the destructor are defined here because the header only declares State, and
// unique_ptr needs the full type to delete it.
ReplacementFile::ReplacementFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReplacementFile::ReplacementFile(ReplacementFile&&) noexcept = default;
ReplacementFile& ReplacementFile::operator=(ReplacementFile&&) noexcept = default;

ReplacementFile::~ReplacementFile() {
  // The state is null after a move, and the object moved to then looks after the temporary file.
  if (!state_ || state_->committed) return;
  // The handle was opened without sharing, so the file cannot be deleted until it is closed.
  state_->handle = UniqueHandle();
  DeleteFileW(Wide(state_->temporary_path).c_str());
}

Status ReplacementFile::Append(std::span<const std::uint8_t> bytes) {
  return WriteAll(state_->handle.get(), bytes);
}

// Ends the writing: once the handle is closed, no Append may follow, even if the move fails. A
// failed commit leaves the target as it was, and the destructor removes the temporary file.
Status ReplacementFile::Commit() {
  // Flushed before the move, so that the target name does not come to hold data that is not yet on
  // the disk.
  if (!FlushFileBuffers(state_->handle.get())) return LastError();
  state_->handle = UniqueHandle();
  // Replaces an entry of the target name, a link among them, never following it.
  if (!MoveFileExW(Wide(state_->temporary_path).c_str(), Wide(state_->target_path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastError();
  }
  // Set only after the move succeeded; from here on the destructor must not delete anything.
  state_->committed = true;
  return {};
}

// Creates the temporary file in the target's own folder, so that the move stays on one volume. The
// target itself is not touched before Commit.
Result<ReplacementFile> Folder::CreateReplacement(std::u16string_view name) const {
  if (!win32::IsEntryName(name)) return FileError::NameNotRepresentable;
  auto state = std::make_unique<ReplacementFile::State>();
  state->target_path = state_->path + std::u16string(name);
  auto created = CreateTemporary(state->target_path);
  if (!created.ok()) return created.error();
  state->handle = std::move(created->file);
  state->temporary_path = std::move(created->path);
  // The intent is held as long as the replacement, so it covers the temporary name until the state
  // goes.
  state->intent = std::move(created->intent);
  return ReplacementAccess::Make(std::move(state));
}

}  // namespace stampwise::platform
