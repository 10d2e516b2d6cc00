#pragma once
// The values the file-system calls share (folder.h and file.h hold the calls): Windows attribute
// bits throughout; the POSIX backend maps them as ARCHITECTURE.md describes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stampwise::platform {

using FileTime = std::uint64_t;  // 100-ns units since 1601-01-01 UTC

inline constexpr std::uint32_t kAttrReadOnly = 0x1;
inline constexpr std::uint32_t kAttrHidden = 0x2;
inline constexpr std::uint32_t kAttrSystem = 0x4;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;
inline constexpr std::uint32_t kAttrCompressed = 0x800;
inline constexpr std::uint32_t kAttrNotContentIndexed = 0x2000;

// What tells one item from every other while it exists: the volume and the item's number on it
// (POSIX: device and inode; Windows: volume serial number and file index).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct DirectoryEntry {
  std::u16string name;  // the last component as the directory stores it
  FileIdentity identity;
  bool is_link = false;  // a symbolic link (Windows: a symbolic link or a junction)
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  FileTime created = 0;
  FileTime modified = 0;
  FileTime accessed = 0;
  // Nanoseconds past the 100-ns unit (0 to 99) where the system keeps them: a run's record puts
  // the stamps back exactly.
  std::uint8_t modified_rest_ns = 0;
  std::uint8_t accessed_rest_ns = 0;
};

// What a listing tells of an entry's kind before the entry is described.
enum class ListedKind { Folder, Link, Other, Unknown };

struct ListedName {
  std::u16string name;
  ListedKind kind = ListedKind::Unknown;
  // Where the listing describes its entries itself (Windows), the entry as listed.
  std::optional<DirectoryEntry> entry;
};

// The names of a folder as read at one moment; each is described on demand, from any thread.
struct FolderListing {
  std::vector<ListedName> names;
  // What the backend reads once per listing (POSIX: the folder's .hidden names).
  std::shared_ptr<const void> shared;
};

// The stamps one write sets; a missing one stays as it is.
struct StampWrite {
  std::optional<FileTime> created;
  std::optional<FileTime> accessed;
  std::optional<FileTime> modified;
  // The created time only cuts the fraction of the one there: where the item cannot keep a
  // created time of its own, that is no failure, and where its own is in that second (POSIX:
  // the birth time), it is left as it is.
  bool created_optional = false;
  std::uint8_t accessed_rest_ns = 0;  // as in DirectoryEntry
  std::uint8_t modified_rest_ns = 0;
};

// What the backend keeps of an item's attributes beside their bits, as it stands: on POSIX the
// user.DOSATTRIB record and whether the folder's .hidden lists the item; nothing on Windows. A
// run's record keeps it so that its undo removes what the run created.
struct AttributeStore {
  std::optional<std::string> record;  // the record's bytes; none when there is no record
  bool listed = false;
  // Whether the folder has a .hidden at all: one that a run creates, its undo removes again once
  // it lists nothing.
  bool list_exists = true;
  bool operator==(const AttributeStore&) const = default;
};

// Whether an entry of this name is a folder's list of hidden names, which the program keeps
// itself and never changes as an item (POSIX: ".hidden"; on Windows no name is).
bool IsHiddenListName(std::u16string_view name);

// Whether a created time written to items of the volume is kept apart from the birth time the
// file system keeps (and stat shows) itself: on POSIX every volume but NTFS, where it goes into
// user.DOSATTRIB; never on Windows.
bool KeepsCreatedTimeApart(const std::u16string& drive);

// The name of the volume's file system ("NTFS", ...); empty when the volume cannot be asked.
std::u16string FileSystemName(const std::u16string& drive);

}  // namespace stampwise::platform
