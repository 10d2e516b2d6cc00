/*
 * Path-based file work on Win32: lookup and listing, attributes, times and compression, renaming,
 * reading, and two ways of writing. Handles are closed before a function returns, except in
 * OpenItemHandle, whose result keeps its handle open for the caller's later changes. Failure comes
 * back as false, an empty optional, a null pointer or an empty string, without the Win32 error
 * code. New contents for a whole file go through a temporary file beside it, while a patch is
 * written straight into the file.
 */
#include "platform/file_system.h"

#include <windows.h>
#include <winioctl.h>

// The header maps the name to SetFileAttributesW; ours is the platform function of that name.
#undef SetFileAttributes

#include <atomic>
#include <limits>
#include <string>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

namespace {

using win32::FindHandle;
using win32::UniqueHandle;
using win32::Wide;

// Bits passed on to SetFileAttributesW. State such as directory or compressed shows up in an
// attribute query but cannot be changed by that call, so it is masked off.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Joins both halves into one 64-bit count: high 1 and low 5 give 0x100000005. The cast comes
// before the shift because shifting a 32-bit DWORD by 32 is undefined.
FileTime ToFileTime(const FILETIME& time) {
  return (static_cast<FileTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME ToFiletime(FileTime time) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(time & 0xFFFFFFFFu);
  result.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return result;
}

DirectoryEntry ToEntry(const WIN32_FIND_DATAW& data) {
  DirectoryEntry entry;
  entry.name = win32::Narrow16(data.cFileName);
  entry.attributes = data.dwFileAttributes;
  // Files of 4 GiB and more need the high half: high 1 and low 0 make 4294967296 bytes.
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  entry.created = ToFileTime(data.ftCreationTime);
  entry.modified = ToFileTime(data.ftLastWriteTime);
  entry.accessed = ToFileTime(data.ftLastAccessTime);
  return entry;
}

// All changes go through the one handle passed in, so they reach the same item without looking its
// path up again. The handle must have been opened with read and write access, which the
// compression request needs.
class Win32ItemHandle final : public ItemHandle {
 public:
  explicit Win32ItemHandle(UniqueHandle handle) : handle_(std::move(handle)) {}

  bool SetTimes(FileTime created, FileTime accessed, FileTime modified) override {
    const FILETIME c = ToFiletime(created);
    const FILETIME a = ToFiletime(accessed);
    const FILETIME m = ToFiletime(modified);
    return SetFileTime(handle_.get(), &c, &a, &m) != FALSE;
  }

  bool SetAccessedAndModified(FileTime accessed, FileTime modified) override {
    const FILETIME a = ToFiletime(accessed);
    const FILETIME m = ToFiletime(modified);
    // A null creation time tells SetFileTime to leave that stamp unchanged.
    return SetFileTime(handle_.get(), nullptr, &a, &m) != FALSE;
  }

  // On a folder this sets only what files created in it later inherit; the files already there
  // keep their state.
  bool SetCompression(bool compressed) override {
    USHORT format = compressed ? COMPRESSION_FORMAT_DEFAULT : COMPRESSION_FORMAT_NONE;
    DWORD returned = 0;
    return DeviceIoControl(handle_.get(), FSCTL_SET_COMPRESSION, &format, sizeof(format), nullptr,
                           0, &returned, nullptr) != FALSE;
  }

 private:
  UniqueHandle handle_;
};

// Sharing only reads makes the open fail while another program has the file open for writing, and
// keeps writers out while the contents are read.
UniqueHandle OpenForReading(const std::u16string& path) {
  return UniqueHandle(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool DiffersOnlyInCase(const std::u16string& a, const std::u16string& b) {
  const std::wstring wide_a = Wide(a);
  const std::wstring wide_b = Wide(b);
  // Equal strings are ruled out first, as CompareStringOrdinal would call them equal too: a.txt
  // and A.txt give true, a.txt twice gives false.
  return wide_a != wide_b &&
         CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                              static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the directory spells the entry's name exactly as the path does.
bool StoredNameIs(const std::u16string& path) {
  WIN32_FIND_DATAW data{};
  // The lookup may match in another case, but cFileName holds the spelling stored in the
  // directory, which is what the comparison needs.
  FindHandle find(FindFirstFileW(Wide(path).c_str(), &data));
  return find.valid() && win32::Narrow16(data.cFileName) == NamePart(path);
}

// WriteFile takes a 32-bit length, so large buffers go out in chunks: 3 GiB takes at least three
// calls. An empty buffer succeeds without a write. Success with zero bytes written counts as
// failure, since the loop would otherwise never end.
bool WriteAll(HANDLE file, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

std::optional<DirectoryEntry> FindEntry(const std::u16string& path) {
  // A wildcard would make the lookup describe some other entry that matches it.
  if (path.find_first_of(u"*?") != std::u16string::npos) return std::nullopt;
  WIN32_FIND_DATAW data{};
  FindHandle find(FindFirstFileW(Wide(path).c_str(), &data));
  if (!find.valid()) return std::nullopt;
  return ToEntry(data);
}

// False means that the search could not be started. A visit that returns false ends the walk
// early, and the result is still true.
bool EnumerateFolder(const std::u16string& folder,
                     const std::function<bool(const DirectoryEntry&)>& visit) {
  WIN32_FIND_DATAW data{};
  FindHandle find(FindFirstFileW(Wide(IncludeTrailingDelimiter(folder) + u"*").c_str(), &data));
  if (!find.valid()) return false;
  do {
    const std::wstring_view name(data.cFileName);
    // In a do loop, continue goes on to the FindNextFileW condition, so skipping these two entries
    // still advances the search.
    if (name == L"." || name == L"..") continue;
    if (!visit(ToEntry(data))) break;
  } while (FindNextFileW(find.get(), &data));
  return true;
}

std::u16string FileSystemName(const std::u16string& drive) {
  wchar_t name[MAX_PATH + 1] = {};
  // The call wants a root with its trailing backslash, so D: is asked for as D:\.
  if (!GetVolumeInformationW(Wide(IncludeTrailingDelimiter(drive)).c_str(), nullptr, 0, nullptr,
                             nullptr, nullptr, name, MAX_PATH + 1)) {
    return {};
  }
  return win32::Narrow16(name);
}

std::unique_ptr<ItemHandle> OpenItemHandle(const std::u16string& path) {
  // Backup semantics are required to open a folder, and the reparse flag opens a link itself
  // instead of its target. As only reads are shared, other programs cannot open the item for
  // writing while the handle lives.
  UniqueHandle handle(CreateFileW(
      Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return nullptr;
  return std::make_unique<Win32ItemHandle>(std::move(handle));
}

bool SetFileAttributes(const std::u16string& path, std::uint32_t attributes) {
  DWORD bits = attributes & kSettableAttributes;
  // NORMAL stands for no attributes and is valid only alone. A request for just
  // FILE_ATTRIBUTE_DIRECTORY masks to 0 and is sent as NORMAL.
  if (bits == 0) bits = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesW(Wide(path).c_str(), bits) != FALSE;
}

bool RenameItem(const std::u16string& old_path, const std::u16string& new_path) {
  // Without MOVEFILE_REPLACE_EXISTING another entry is never replaced.
  if (!MoveFileW(Wide(old_path).c_str(), Wide(new_path).c_str())) return false;
  // Other renames are finished here; one that changes only the case must also show the new
  // spelling in the directory before it counts as done.
  if (!DiffersOnlyInCase(old_path, new_path) || StoredNameIs(new_path)) return true;
  // Some file systems (Wine on a case-sensitive one) take a rename to the same name in another
  // case as done without changing it: go through a free name, and back if the second step fails.
  const std::u16string step = DirectoryPart(old_path) + u"~stampwise-rename-" +
                              AsciiToU16(std::to_string(GetCurrentProcessId()));
  if (!MoveFileW(Wide(old_path).c_str(), Wide(step).c_str())) return false;
  if (MoveFileW(Wide(step).c_str(), Wide(new_path).c_str())) return StoredNameIs(new_path);
  MoveFileW(Wide(step).c_str(), Wide(old_path).c_str());
  return false;
}

std::optional<std::vector<std::uint8_t>> ReadFilePrefix(const std::u16string& path,
                                                        std::size_t max_bytes) {
  UniqueHandle file = OpenForReading(path);
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return std::nullopt;
  const auto file_size = static_cast<std::uint64_t>(size.QuadPart);
  // A 10-byte file gives 4 bytes for a limit of 4 and 10 bytes for a limit of 100. An empty file
  // gives an empty vector, not nullopt.
  const std::uint64_t wanted = file_size < max_bytes ? file_size : max_bytes;
  std::vector<std::uint8_t> contents(static_cast<std::size_t>(wanted));
  std::size_t done = 0;
  while (done < contents.size()) {
    const std::size_t left = contents.size() - done;
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD read = 0;
    if (!ReadFile(file.get(), contents.data() + done, chunk, &read, nullptr)) return std::nullopt;
    // The file ended before the size measured above; the resize below then drops the unread tail
    // instead of returning zeros for it.
    if (read == 0) break;
    done += read;
  }
  contents.resize(done);
  return contents;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::u16string& path) {
  // As much as the file held when it was opened.
  return ReadFilePrefix(path, std::numeric_limits<std::size_t>::max());
}

// The file must already exist. The new contents are written and flushed in full before the
// original is touched, and the temporary file lies in the same folder because ReplaceFileW needs
// both on one volume.
bool ReplaceFileContents(const std::u16string& path, const std::vector<std::uint8_t>& contents) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  UniqueHandle file;
  std::u16string temporary;
  // A name of this process and this call; one left behind by a crash is never in the way.
  static std::atomic<unsigned> calls{0};
  // CREATE_NEW fails on a name already taken, and the next attempt uses the next counter value: in
  // process 42, -42-0 is followed by -42-1. The counter is atomic, so threads draw different
  // names.
  for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
    temporary = path + u".stampwise-" + AsciiToU16(std::to_string(GetCurrentProcessId())) + u"-" +
                AsciiToU16(std::to_string(calls++));
    file = UniqueHandle(CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  if (!file.valid()) return false;
  const bool written =
      WriteAll(file.get(), contents.data(), contents.size()) && FlushFileBuffers(file.get());
  // Closes the file now: the assignment swaps handles, and the unnamed object closes the old one
  // at the end of the statement. It was opened without sharing, so deleting or replacing it would
  // fail while it is open.
  file = UniqueHandle();
  if (!written) {
    DeleteFileW(Wide(temporary).c_str());
    return false;
  }
  // ReplaceFileW refuses a read-only original; the bit comes back with the others below.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(Wide(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  // ReplaceFileW keeps the original's creation time, security and streams.
  const bool replaced = ReplaceFileW(Wide(path).c_str(), Wide(temporary).c_str(), nullptr,
                                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != FALSE;
  if (!replaced) DeleteFileW(Wide(temporary).c_str());
  // Windows keeps the attributes too, Wine does not: put them back where they changed.
  if (GetFileAttributesW(Wide(path).c_str()) != attributes) {
    const DWORD settable = attributes & kSettableAttributes;
    SetFileAttributesW(Wide(path).c_str(), settable == 0 ? FILE_ATTRIBUTE_NORMAL : settable);
  }
  return replaced;
}

// Writes in place without a temporary file, so a failure part way leaves the bytes already
// written. A missing file is not created, bytes outside the range stay, and a range that passes
// the end makes the file longer.
bool PatchFileBytes(const std::u16string& path, std::uint64_t offset,
                    const std::vector<std::uint8_t>& bytes) {
  UniqueHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN)) return false;
  return WriteAll(file.get(), bytes.data(), bytes.size());
}

}  // namespace stampwise::platform
