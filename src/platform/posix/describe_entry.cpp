#include "platform/posix/describe_entry.h"

#include <sys/stat.h>

#include "platform/posix/dos_attrib.h"
#include "platform/posix/ntfs_xattr.h"
#include "platform/posix/volume.h"
#include "platform/posix/xattr.h"
#include "platform/text.h"

namespace stampwise::platform::posix {

namespace {

struct StoredAttributes {
  std::uint32_t attributes = 0;
  FileTime created = 0;
};

constexpr std::uint32_t kDosKeptBits = kAttrHidden | kAttrSystem | kAttrArchive;

// The kind bits every volume gives. A link is a reparse point; a link to a folder is also a
// directory, as a Windows folder link is, so the walk keeps it as a folder link and never
// enters it. Only links cost the second lookup that follows them.
std::uint32_t KindBits(const char* path, const EntryStatus& status) {
  if (S_ISDIR(status.mode)) return kAttrDirectory;
  if (!S_ISLNK(status.mode)) return 0;
  struct stat target {};
  const bool to_folder = ::stat(path, &target) == 0 && S_ISDIR(target.st_mode);
  return kAttrReparsePoint | (to_folder ? kAttrDirectory : 0);
}

StoredAttributes ReadNtfs(const XattrTarget& target, const EntryStatus& status) {
  const char* path = target.path;
  StoredAttributes stored;
  const XattrValue attrib = ReadXattr(target, kNtfsAttribName);
  if (const auto bits = DecodeBigEndian(attrib.bytes, 4)) {
    stored.attributes = static_cast<std::uint32_t>(*bits);
  }
  stored.attributes |= KindBits(path, status);
  const XattrValue crtime = ReadXattr(target, kNtfsCrtimeName);
  stored.created = DecodeBigEndian(crtime.bytes, 8).value_or(status.born.value_or(status.modified));
  return stored;
}

StoredAttributes ReadElsewhere(const XattrTarget& target, const EntryStatus& status) {
  const char* path = target.path;
  StoredAttributes stored;
  stored.attributes = KindBits(path, status);
  if ((status.mode & S_IWUSR) == 0 && !S_ISLNK(status.mode)) stored.attributes |= kAttrReadOnly;
  std::optional<FileTime> dos_created;
  // Only files and folders can carry user extended attributes.
  const bool may_have_xattrs = S_ISREG(status.mode) || S_ISDIR(status.mode);
  if (may_have_xattrs && !UserXattrsUnsupported(status)) {
    const XattrValue value = ReadXattr(target, kDosAttribName);
    if (value.status == XattrStatus::Unsupported) NoteUserXattrsUnsupported(status);
    if (value.status == XattrStatus::Found) {
      if (const auto dos = DecodeDosAttrib(value.bytes)) {
        stored.attributes |= dos->attributes & kDosKeptBits;
        dos_created = dos->create_time;
      }
    }
  }
  stored.created = dos_created.value_or(status.born.value_or(status.modified));
  return stored;
}

}  // namespace

DirectoryEntry DescribeEntry(const char* path, std::string_view name, const EntryStatus& status,
                             int dir_fd, const char* name_in_dir) {
  DirectoryEntry entry;
  entry.name = PathFromNative(name);
  const bool ntfs = IsNtfsVolume(path, status);
  const XattrTarget target{-1, path, dir_fd, name_in_dir};
  const StoredAttributes stored = ntfs ? ReadNtfs(target, status) : ReadElsewhere(target, status);
  entry.attributes = stored.attributes;
  if (!ntfs && name.starts_with('.')) entry.attributes |= kAttrHidden;
  entry.size = S_ISREG(status.mode) ? status.size : 0;
  entry.created = stored.created;
  entry.modified = status.modified;
  entry.accessed = status.accessed;
  return entry;
}

}  // namespace stampwise::platform::posix
