/*
 * Folder operations built on an open directory handle. A Folder keeps that handle, its path with a
 * trailing delimiter, and the identity made of volume and file index; listing it yields entries
 * that carry such an identity too. Callers hand those entries back to the methods that change
 * items: each opens the item by path without following a link and compares identities. Times,
 * attributes and compression are then set on that same handle, while a rename moves the item by
 * path. Errors are returned as Status or Result values, from the last Win32 error or from
 * FileError.
 */
#include "platform/folder.h"

#include <windows.h>
#include <winioctl.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32/folder_state.h"
#include "platform/win32/intent_recovery.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

namespace {

using win32::LastError;
using win32::UniqueHandle;
using win32::Wide;

// For opens that should not hinder others: they may still read, write, rename or delete the item
// meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr std::size_t kListingBuffer = 64 * 1024;

// Symbolic links and mount points count as links, other kinds of reparse point do not. The tag has
// a meaning only when the reparse bit is set, so the bit is tested first.
bool IsLinkTag(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

DirectoryEntry ToEntry(const WIN32_FIND_DATAW& data) {
  DirectoryEntry entry;
  entry.name = win32::Narrow16(data.cFileName);
  entry.attributes = data.dwFileAttributes;
  // Find data carries the reparse tag in dwReserved0. It has no file index, so the identity is
  // left for the caller to fill in, as Describe does.
  entry.is_link = IsLinkTag(data.dwFileAttributes, data.dwReserved0);
  entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  entry.created = win32::ToFileTime(data.ftCreationTime);
  entry.modified = win32::ToFileTime(data.ftLastWriteTime);
  entry.accessed = win32::ToFileTime(data.ftLastAccessTime);
  return entry;
}

FileTime FromLarge(const LARGE_INTEGER& value) { return static_cast<FileTime>(value.QuadPart); }

DirectoryEntry ToEntry(const FILE_ID_BOTH_DIR_INFO& info, std::uint64_t volume) {
  DirectoryEntry entry;
  // FileNameLength counts bytes, and the name has no terminating NUL: a length of 10 means 5
  // characters.
  entry.name = std::u16string(reinterpret_cast<const char16_t*>(info.FileName),
                              info.FileNameLength / sizeof(wchar_t));
  // A file id is unique only within its volume and the record does not name one, so the folder's
  // volume completes the identity that CheckIdentity compares later.
  entry.identity = {volume, static_cast<std::uint64_t>(info.FileId.QuadPart)};
  entry.attributes = info.FileAttributes;
  // With the reparse-point bit the EA size field holds the reparse tag.
  entry.is_link = IsLinkTag(info.FileAttributes, info.EaSize);
  entry.size = static_cast<std::uint64_t>(info.EndOfFile.QuadPart);
  entry.created = FromLarge(info.CreationTime);
  entry.modified = FromLarge(info.LastWriteTime);
  entry.accessed = FromLarge(info.LastAccessTime);
  return entry;
}

Result<BY_HANDLE_FILE_INFORMATION> InformationOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastError();
  return info;
}

// Takes over the handle, which is closed on return if a check fails. The identity is read from the
// handle rather than the path, so it belongs to the directory that was really opened.
Result<Folder> MakeFolder(UniqueHandle handle, std::u16string_view path) {
  const auto info = InformationOf(handle.get());
  if (!info.ok()) return info.error();
  // Backup semantics let CreateFileW open plain files too, so a path to a file gets this far and
  // is turned away here.
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return win32::Win32Error(ERROR_DIRECTORY);
  }
  auto state = std::make_shared<Folder::State>();
  state->handle = std::move(handle);
  state->path = IncludeTrailingDelimiter(path);
  state->identity = win32::IdentityOf(*info);
  return FolderAccess::Make(std::move(state));
}

// The item name in folder, held for a change once it is known to be the item read.
Result<UniqueHandle> HoldItem(const Folder::State& folder, const DirectoryEntry& item, DWORD access,
                              DWORD share) {
  // A name with a separator could lead out of the folder once it is joined to the path.
  if (!win32::IsEntryName(item.name)) return FileError::NameNotRepresentable;
  UniqueHandle handle = win32::OpenItem(folder.path + item.name, access, share);
  if (!handle.valid()) return LastError();
  // The path may have come to name another item since the entry was read. An open handle stays
  // with its item, so a change made through it reaches the item checked here.
  if (const Status same = win32::CheckIdentity(handle.get(), item.identity); !same.ok()) {
    return same.error();
  }
  return handle;
}

bool DiffersOnlyInCase(const std::u16string& a, const std::u16string& b) {
  const std::wstring wide_a = Wide(a);
  const std::wstring wide_b = Wide(b);
  // CompareStringOrdinal also calls identical strings equal, so they are ruled out first; a.txt
  // against A.txt gives true.
  return wide_a != wide_b &&
         CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                              static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}

// Whether the directory spells the entry's name exactly as the path does.
bool StoredNameIs(const std::u16string& path) {
  WIN32_FIND_DATAW data{};
  // The lookup may match in another case, but the find data returns the stored spelling.
  win32::FindHandle find(FindFirstFileW(Wide(path).c_str(), &data));
  return find.valid() && win32::Narrow16(data.cFileName) == NamePart(path);
}

Status RenamePath(const std::u16string& old_path, const std::u16string& new_path) {
  // Without MOVEFILE_REPLACE_EXISTING another entry is never replaced.
  if (!MoveFileW(Wide(old_path).c_str(), Wide(new_path).c_str())) return LastError();
  // A rename that changes more than the case is finished here. A change of case alone must also
  // show in the directory before it counts as done.
  if (!DiffersOnlyInCase(old_path, new_path) || StoredNameIs(new_path)) return {};
  // Some file systems (Wine on a case-sensitive one) take a rename to the same name in another
  // case as done without changing it: go through a free name, and back if the second step fails.
  const std::u16string step = DirectoryPart(old_path) + u"~stampwise-rename-" +
                              AsciiToU16(std::to_string(GetCurrentProcessId()));
  // Noted first, so that a run killed between the steps is finished at the next start.
  const auto intent = win32::NoteRename(old_path, new_path, step);
  // Without the note the item is not moved to the intermediate name at all.
  if (!intent.ok()) return intent.error();
  if (!MoveFileW(Wide(old_path).c_str(), Wide(step).c_str())) return LastError();
  if (MoveFileW(Wide(step).c_str(), Wide(new_path).c_str())) {
    // Both moves can succeed and the directory still show another spelling, so success is reported
    // only after looking.
    if (StoredNameIs(new_path)) return {};
    return win32::Win32Error(ERROR_FILE_EXISTS);
  }
  // Saved before the move back, which may overwrite the thread's last error.
  const std::error_code error = LastError();
  MoveFileW(Wide(step).c_str(), Wide(old_path).c_str());
  return error;
}

}  // namespace

namespace win32 {

UniqueHandle OpenItem(const std::u16string& path, DWORD access, DWORD share) {
  // Backup semantics make this work for folders as well as files, and OPEN_EXISTING never creates
  // the item.
  return UniqueHandle(CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
}

Status CheckIdentity(HANDLE handle, const FileIdentity& identity) {
  const auto info = InformationOf(handle);
  if (!info.ok()) return info.error();
  if (IdentityOf(*info) != identity) return FileError::ItemReplaced;
  return {};
}

Status SetHandleTimes(HANDLE handle, const StampWrite& times) {
  FILETIME created{};
  FILETIME accessed{};
  FILETIME modified{};
  // The item's own created time stays in the second it is cut to: it is left as it is.
  const bool writes_created = times.created && !times.created_optional;
  if (writes_created) created = ToFiletime(*times.created);
  if (times.accessed) accessed = ToFiletime(*times.accessed);
  if (times.modified) modified = ToFiletime(*times.modified);
  // SetFileTime leaves a stamp alone when its pointer is null, so the zeroed FILETIME of a stamp
  // that is not written is never passed. With only modified given, the first two pointers are
  // null.
  if (!SetFileTime(handle, writes_created ? &created : nullptr,
                   times.accessed ? &accessed : nullptr, times.modified ? &modified : nullptr)) {
    return LastError();
  }
  return {};
}

// Separators and a colon could lead to another folder or to a stream, wildcards would match other
// entries in FindFirstFileW, and a NUL would cut the path short. So photo.jpg passes, while a\b,
// a:b, *.jpg and .. do not.
bool IsEntryName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." &&
         name.find_first_of(u"\\/:*?\"<>|") == std::u16string_view::npos &&
         name.find(u'\0') == std::u16string_view::npos;
}

}  // namespace win32

Result<Folder> Folder::Open(std::u16string_view path) {
  // A NUL inside the path would end it early for CreateFileW, which could then open a different
  // folder.
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) {
    return FileError::NameNotRepresentable;
  }
  // A folder the user named is followed when it is a link.
  UniqueHandle handle(CreateFileW(Wide(IncludeTrailingDelimiter(path)).c_str(), GENERIC_READ,
                                  kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                  nullptr));
  if (!handle.valid()) return LastError();
  return MakeFolder(std::move(handle), path);
}

// HoldItem opens a link itself, so an entry that was already a link when listed passes the
// identity check and is stopped by the reparse test instead. The new Folder owns its own handle
// and does not depend on this one staying alive.
Result<Folder> Folder::OpenChild(const DirectoryEntry& child) const {
  auto handle = HoldItem(*state_, child, GENERIC_READ, kShareAll);
  if (!handle.ok()) return handle.error();
  const auto info = InformationOf(handle->get());
  if (!info.ok()) return info.error();
  // A link put in the folder's place is not entered.
  if ((info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return FileError::ItemReplaced;
  }
  return MakeFolder(std::move(*handle), state_->path + child.name);
}

const std::u16string& Folder::Path() const { return state_->path; }

FileIdentity Folder::Identity() const { return state_->identity; }

// Read anew from the open handle at each call, so two stamps taken at different times can be
// compared. The second field is always 0 here.
Result<Folder::ContentsStamp> Folder::CurrentContentsStamp() const {
  const auto info = InformationOf(state_->handle.get());
  if (!info.ok()) return info.error();
  return ContentsStamp{win32::ToFileTime(info->ftLastWriteTime), 0};
}

// Reads the whole folder before the first visit, so visit may rename or change entries without
// disturbing the enumeration, and a read error is returned before any entry is visited. A visit
// that returns false ends the walk, and the status is still success.
Status Folder::List(const std::function<bool(const DirectoryEntry&)>& visit) const {
  std::vector<DirectoryEntry> entries;
  // 64-bit elements give the buffer the 8-byte alignment the records need; 65536 bytes make 8192
  // elements.
  std::vector<std::uint64_t> buffer(kListingBuffer / sizeof(std::uint64_t));
  // The position in the listing belongs to the handle. The first read restarts it, or a second
  // List would go on where the last one stopped; later reads use the class that continues.
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(state_->handle.get(), kind, buffer.data(),
                                      static_cast<DWORD>(buffer.size() * sizeof(buffer[0])))) {
      // The end of the folder is reported as a failed call with this code, so it must be told
      // apart from a real error.
      if (GetLastError() == ERROR_NO_MORE_FILES) break;
      return LastError();
    }
    kind = FileIdBothDirectoryInfo;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
      DirectoryEntry entry = ToEntry(*info, state_->identity.volume);
      if (entry.name != u"." && entry.name != u"..") entries.push_back(std::move(entry));
      // The offset counts bytes from the start of the current record. Zero marks the last record
      // in this buffer, not in the folder, so the outer loop reads again.
      if (info->NextEntryOffset == 0) break;
      bytes += info->NextEntryOffset;
    }
  }
  for (const DirectoryEntry& entry : entries) {
    if (!visit(entry)) break;
  }
  return {};
}

Result<FolderListing> Folder::ListNames() const {
  FolderListing listing;
  const Status listed = List([&](const DirectoryEntry& entry) {
    const bool folder = (entry.attributes & kAttrDirectory) != 0;
    // The link test comes first because a link to a folder has the directory bit as well.
    const ListedKind kind =
        entry.is_link ? ListedKind::Link : (folder ? ListedKind::Folder : ListedKind::Other);
    listing.names.push_back({entry.name, kind, entry});
    return true;
  });
  if (!listed.ok()) return listed.error();
  return listing;
}

// The listing already describes every entry: the one call per folder that reads them all.
std::optional<DirectoryEntry> Folder::DescribeListed(const FolderListing& listing,
                                                     std::size_t index) const {
  // No disk access: the entry is as old as the listing. An index past the end makes at throw
  // std::out_of_range.
  return listing.names.at(index).entry;
}

// Needs two steps: the find data gives the stored spelling, size and stamps but no identity, so
// the item is then opened just to read that. Wildcards have been refused by then, so the search
// cannot match some other entry.
Result<DirectoryEntry> Folder::Describe(std::u16string_view name) const {
  if (!win32::IsEntryName(name)) return FileError::NameNotRepresentable;
  WIN32_FIND_DATAW data{};
  win32::FindHandle find(FindFirstFileW(Wide(state_->path + std::u16string(name)).c_str(), &data));
  if (!find.valid()) return LastError();
  DirectoryEntry entry = ToEntry(data);
  const UniqueHandle handle =
      win32::OpenItem(state_->path + entry.name, FILE_READ_ATTRIBUTES, kShareAll);
  if (!handle.valid()) return LastError();
  const auto info = InformationOf(handle.get());
  if (!info.ok()) return info.error();
  entry.identity = win32::IdentityOf(*info);
  return entry;
}

Status Folder::SetTimes(const DirectoryEntry& item, const StampWrite& times) const {
  // Read and write access, others may only read: an item another program writes is refused.
  auto handle = HoldItem(*state_, item, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
  if (!handle.ok()) return handle.error();
  return win32::SetHandleTimes(handle->get(), times);
}

Status Folder::SetAttributes(const DirectoryEntry& item, std::uint32_t attributes) const {
  // Access to the attributes alone, shared with everyone, lets this work on an item that another
  // program has open for writing, where SetTimes is refused.
  auto handle = HoldItem(*state_, item, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll);
  if (!handle.ok()) return handle.error();
  FILE_BASIC_INFO info{};
  // Zero times are left as they are; zero attributes would mean the same, so none is NORMAL.
  info.FileAttributes = attributes & kSettableAttributes;
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle->get(), FileBasicInfo, &info, sizeof info)) {
    return LastError();
  }
  return {};
}

Status Folder::SetCompression(const DirectoryEntry& item, bool compressed) const {
  // The compression request needs both read and write access to the item's data. For a folder it
  // changes only what files created there later inherit.
  auto handle = HoldItem(*state_, item, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
  if (!handle.ok()) return handle.error();
  USHORT format = compressed ? COMPRESSION_FORMAT_DEFAULT : COMPRESSION_FORMAT_NONE;
  DWORD returned = 0;
  if (!DeviceIoControl(handle->get(), FSCTL_SET_COMPRESSION, &format, sizeof(format), nullptr, 0,
                       &returned, nullptr)) {
    return LastError();
  }
  return {};
}

// Accepts only a change of case: Photo.JPG may become photo.jpg, but photo.png gives
// NotSameApartFromCase. The name the entry already has succeeds at once, without a look at the
// disk.
Status Folder::Rename(const DirectoryEntry& item, std::u16string_view new_name) const {
  if (!win32::IsEntryName(new_name)) return FileError::NameNotRepresentable;
  if (CompareStringOrdinal(Wide(item.name).c_str(), static_cast<int>(item.name.size()),
                           Wide(new_name).c_str(), static_cast<int>(new_name.size()),
                           TRUE) != CSTR_EQUAL) {
    return FileError::NotSameApartFromCase;
  }
  if (item.name == new_name) return {};
  {
    auto handle = HoldItem(*state_, item, FILE_READ_ATTRIBUTES, kShareAll);
    if (!handle.ok()) return handle.error();
  }
  return RenamePath(state_->path + item.name, state_->path + std::u16string(new_name));
}

// No name is treated as hidden on this platform, whatever it looks like.
bool IsHiddenListName(std::u16string_view) { return false; }

bool KeepsCreatedTimeApart(const std::u16string&) { return false; }

// Gives an empty string when the volume cannot be queried, so callers must allow for an unknown
// file system.
std::u16string FileSystemName(const std::u16string& drive) {
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetVolumeInformationW(Wide(IncludeTrailingDelimiter(drive)).c_str(), nullptr, 0, nullptr,
                             nullptr, nullptr, name, MAX_PATH + 1)) {
    return {};
  }
  return win32::Narrow16(name);
}

}  // namespace stampwise::platform
