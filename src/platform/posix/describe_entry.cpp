/*
 * Builds the Windows view of a directory entry from its stat result and its extended attributes.
 * DescribeEntry first settles whether a link leads to a folder, then has ReadStoredAttributes pick
 * the NTFS reading or the general one for the attribute bits and the created time, and takes sizes
 * and the other times straight from the status.
 */
#include "platform/posix/describe_entry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/dos_attrib.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/ntfs_xattr.h"
#include "platform/posix/volume.h"
#include "platform/posix/xattr.h"
#include "platform/text.h"

namespace stampwise::platform::posix {

namespace {

// Read-only is left out because outside NTFS the owner's write permission decides it, whatever the
// record says.
constexpr std::uint32_t kDosKeptBits = kAttrHidden | kAttrSystem | kAttrArchive;

// A link is a reparse point; a link to a folder is also a directory, as a Windows folder link
// is, so the walk keeps it as a folder link and never enters it. Telling which needs one look at
// what the link names, which is all that is ever asked of it.
bool LinksToFolder(int dir_fd, const char* name) {
  struct stat target {};
  // The call follows the link, as AT_SYMLINK_NOFOLLOW is not given. A dangling link makes it fail
  // and so counts as a link to no folder. AT_NO_AUTOMOUNT keeps the look from mounting anything.
  return ::fstatat(dir_fd, name, &target, AT_NO_AUTOMOUNT) == 0 && S_ISDIR(target.st_mode);
}

std::uint32_t KindBits(const EntryStatus& status, bool link_to_folder) {
  if (S_ISDIR(status.mode)) return kAttrDirectory;
  if (!S_ISLNK(status.mode)) return 0;
  return kAttrReparsePoint | (link_to_folder ? kAttrDirectory : 0);
}

StoredAttributes ReadNtfs(const XattrTarget& target, const EntryStatus& status,
                          bool link_to_folder) {
  StoredAttributes stored;
  const XattrValue attrib = ReadXattr(target, kNtfsAttribName);
  // When the value does not decode, the bits stay 0 and the entry shows just its kind.
  if (const auto bits = DecodeBigEndian(attrib.bytes, 4)) {
    stored.attributes = static_cast<std::uint32_t>(*bits);
  }
  stored.attributes |= KindBits(status, link_to_folder);
  const XattrValue crtime = ReadXattr(target, kNtfsCrtimeName);
  // The created time falls back from the NTFS value to the birth time and then to the modified
  // time, so there is a value even where no creation time is known.
  stored.created = DecodeBigEndian(crtime.bytes, 8).value_or(status.born.value_or(status.modified));
  return stored;
}

StoredAttributes ReadElsewhere(const XattrTarget& target, const EntryStatus& status,
                               bool link_to_folder) {
  StoredAttributes stored;
  stored.attributes = KindBits(status, link_to_folder);
  // A link is passed over because its own mode bits do not govern writing.
  if ((status.mode & S_IWUSR) == 0 && !S_ISLNK(status.mode)) stored.attributes |= kAttrReadOnly;
  std::optional<FileTime> dos_created;
  // Only files and folders can carry user extended attributes.
  const bool may_have_xattrs = S_ISREG(status.mode) || S_ISDIR(status.mode);
  if (may_have_xattrs && !UserXattrsUnsupported(status)) {
    const XattrValue value = ReadXattr(target, kDosAttribName);
    // Noted so that the check above can spare later entries a read that would fail the same way.
    if (value.status == XattrStatus::Unsupported) NoteUserXattrsUnsupported(status);
    if (value.status == XattrStatus::Found) {
      // A record that does not decode is ignored; the mode bits and the birth time still describe
      // the entry.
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

StoredAttributes ReadStoredAttributes(const XattrTarget& target, std::string_view name,
                                      const EntryStatus& status, bool link_to_folder, bool listed) {
  const bool ntfs = IsNtfsVolume(target, status);
  StoredAttributes stored = ntfs ? ReadNtfs(target, status, link_to_folder)
                                 : ReadElsewhere(target, status, link_to_folder);
  // NTFS stores its own hidden bit, so there neither a leading period nor the folder's list adds
  // one.
  if (!ntfs && (name.starts_with('.') || listed)) stored.attributes |= kAttrHidden;
  return stored;
}

DirectoryEntry DescribeEntry(int dir_fd, const char* name, const EntryStatus& status,
                             const HiddenNames& listed) {
  DirectoryEntry entry;
  entry.name = PathFromNative(name);
  entry.identity = IdentityOf(status);
  entry.is_link = S_ISLNK(status.mode);
  const bool link_to_folder = S_ISLNK(status.mode) && LinksToFolder(dir_fd, name);
  // The entry is addressed by folder descriptor and name, so no full path has to be built.
  const XattrTarget target{-1, nullptr, dir_fd, name};
  const StoredAttributes stored =
      ReadStoredAttributes(target, name, status, link_to_folder, listed.contains(name));
  entry.attributes = stored.attributes;
  // Folders, links and devices report 0, whatever size the file system gives them.
  entry.size = S_ISREG(status.mode) ? status.size : 0;
  entry.created = stored.created;
  entry.modified = status.modified;
  entry.accessed = status.accessed;
  entry.modified_rest_ns = status.modified_rest_ns;
  entry.accessed_rest_ns = status.accessed_rest_ns;
  return entry;
}

}  // namespace stampwise::platform::posix
