#pragma once
// The file-system operations the engine, the selection analysis and the photo writer use.
// Windows attribute bits throughout; the POSIX backend maps them as ARCHITECTURE.md describes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

struct DirectoryEntry {
  std::u16string name;  // the last component as the directory stores it
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
  FileTime created = 0;
  FileTime modified = 0;
  FileTime accessed = 0;
};

// One entry, looked up by its full path (no trailing delimiter). A link is described itself.
std::optional<DirectoryEntry> FindEntry(const std::u16string& path);

// Every entry of a folder except "." and ".."; visit returns false to stop.
// Returns false when the folder cannot be enumerated (then nothing is visited).
bool EnumerateFolder(const std::u16string& folder,
                     const std::function<bool(const DirectoryEntry&)>& visit);

// The name of the volume's file system ("NTFS", ...); empty when the volume cannot be asked.
std::u16string FileSystemName(const std::u16string& drive);

// An item opened to change its metadata: read and write access, others may only read,
// a link is opened itself. Closed when the object goes.
class ItemHandle {
 public:
  virtual ~ItemHandle() = default;
  virtual bool SetTimes(FileTime created, FileTime accessed, FileTime modified) = 0;
  // As SetTimes, with the created time left as it stands.
  virtual bool SetAccessedAndModified(FileTime accessed, FileTime modified) = 0;
  virtual bool SetCompression(bool compressed) = 0;
};

std::unique_ptr<ItemHandle> OpenItemHandle(const std::u16string& path);  // null when refused

// Sets read-only, hidden, system, archive and not-content-indexed; other bits are ignored.
bool SetFileAttributes(const std::u16string& path, std::uint32_t attributes);

// Gives an entry the letter case of new_path. Never replaces another entry.
bool RenameItem(const std::u16string& old_path, const std::u16string& new_path);

// Whole-file access for the photo code.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::u16string& path);
// The first max_bytes of a regular file, or all of it when it is shorter.
std::optional<std::vector<std::uint8_t>> ReadFilePrefix(const std::u16string& path,
                                                        std::size_t max_bytes);
// Replaces the file's contents atomically: the file on disk is always the old or the new
// complete file, keeping its permissions, owner where possible and extended attributes.
bool ReplaceFileContents(const std::u16string& path, const std::vector<std::uint8_t>& contents);
// Overwrites bytes in place; for patches of equal length.
bool PatchFileBytes(const std::u16string& path, std::uint64_t offset,
                    const std::vector<std::uint8_t>& bytes);

}  // namespace stampwise::platform
