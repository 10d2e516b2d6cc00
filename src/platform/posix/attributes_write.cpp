#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/file_system.h"
#include "platform/posix/dos_attrib.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/native_path.h"
#include "platform/posix/ntfs_xattr.h"
#include "platform/posix/owner_write.h"
#include "platform/posix/volume.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform {

namespace {

constexpr std::uint32_t kNtfsSettableBits =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive | kAttrNotContentIndexed;
// Elsewhere read-only is the owner's write permission (mirrored in the record); compression and
// content indexing are not offered, as on FAT.
constexpr std::uint32_t kDosBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
constexpr std::uint32_t kDosOnlyBits = kAttrHidden | kAttrSystem | kAttrArchive;

bool SetNtfsAttributes(const char* path, std::uint32_t attributes) {
  const posix::XattrValue current = posix::ReadXattr({-1, path}, posix::kNtfsAttribName);
  const auto bits = posix::DecodeBigEndian(current.bytes, 4);
  if (!bits) return false;
  const std::uint64_t wanted =
      (*bits & ~std::uint64_t{kNtfsSettableBits}) | (attributes & kNtfsSettableBits);
  if (wanted == *bits) return true;
  return posix::WriteXattr({-1, path}, posix::kNtfsAttribName, posix::EncodeBigEndian(wanted, 4)) ==
         0;
}

bool SetOwnerWritable(const char* path, const posix::EntryStatus& status, bool writable) {
  const bool is_writable = (status.mode & S_IWUSR) != 0;
  if (is_writable == writable) return true;
  // A link has no permissions of its own to change.
  if (S_ISLNK(status.mode)) return false;
  const mode_t permissions = status.mode & 07777;
  return ::chmod(path, writable ? (permissions | S_IWUSR) : (permissions & ~mode_t{S_IWUSR})) == 0;
}

// Hidden, system and archive live in user.DOSATTRIB, with read-only mirrored beside them. A
// request that needs the record on a volume (or an item) that cannot hold it fails.
bool SetDosAttributes(const char* path, std::string_view name, const posix::EntryStatus& status,
                      std::uint32_t attributes) {
  const std::uint32_t requested = attributes & kDosBits;
  // A name beginning with "." reads as hidden without the bit stored.
  std::uint32_t needs_record = requested & kDosOnlyBits;
  if (name.starts_with('.')) needs_record &= ~kAttrHidden;

  const bool may_hold =
      (S_ISREG(status.mode) || S_ISDIR(status.mode)) && !posix::UserXattrsUnsupported(status);
  if (!may_hold) return needs_record == 0;
  const posix::XattrValue current = posix::ReadXattr({-1, path}, posix::kDosAttribName);
  if (current.status == posix::XattrStatus::Unsupported) {
    posix::NoteUserXattrsUnsupported(status);
    return needs_record == 0;
  }
  if (current.status == posix::XattrStatus::Failed) return false;
  std::optional<posix::DosAttrib> stored;
  if (current.status == posix::XattrStatus::Found) stored = posix::DecodeDosAttrib(current.bytes);
  if (!stored && needs_record == 0) return true;

  posix::DosAttrib updated =
      stored.value_or(posix::DosAttrib{S_ISDIR(status.mode) ? kAttrDirectory : 0u, std::nullopt});
  updated.attributes = (updated.attributes & ~kDosBits) | requested;
  if (stored && *stored == updated) return true;
  const std::vector<std::uint8_t> record = posix::EncodeDosAttrib(updated);
  const int error = posix::WithOwnerWrite(-1, path, [&] {
    return posix::WriteXattr({-1, path}, posix::kDosAttribName, record);
  });
  if (error == ENOTSUP || error == EOPNOTSUPP) posix::NoteUserXattrsUnsupported(status);
  return error == 0;
}

}  // namespace

bool SetFileAttributes(const std::u16string& path, std::uint32_t attributes) {
  const auto system_path = posix::SystemPath(path);
  if (!system_path) return false;
  const std::string& native = *system_path;
  const auto status = posix::StatEntry(AT_FDCWD, native.c_str());
  if (!status) return false;
  if (posix::IsNtfsVolume(native.c_str(), *status)) {
    return SetNtfsAttributes(native.c_str(), attributes);
  }
  const std::size_t slash = native.find_last_of('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(native)
                                    : std::string_view(native).substr(slash + 1);
  // A name beginning with "." reads as hidden whatever is stored: it cannot be made visible,
  // and saying otherwise would report a change that did not happen.
  if (name.starts_with('.') && (attributes & kAttrHidden) == 0) return false;
  // The record first: when it cannot be written the permissions stay as they were.
  return SetDosAttributes(native.c_str(), name, *status, attributes) &&
         SetOwnerWritable(native.c_str(), *status, (attributes & kAttrReadOnly) == 0);
}

}  // namespace stampwise::platform
