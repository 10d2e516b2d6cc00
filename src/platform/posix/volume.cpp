/*
 * Answers what a volume is and supports from one process-wide cache, which holds a VolumeTraits
 * per mount behind a mutex. IsNtfsVolume and FileSystemTypeName look there first, ask the system
 * without holding the lock, then store the answer; two threads may therefore both ask, and the
 * later store wins. The refusal of user attributes is not probed here but noted by callers, and
 * nothing here takes it back.
 */
#include "platform/posix/volume.h"

#include <sys/stat.h>
#include <sys/statfs.h>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "platform/posix/ntfs_xattr.h"
#include "platform/text.h"

namespace stampwise::platform::posix {

namespace {

struct VolumeTraits {
  // Empty until a regular file or folder of the volume has been asked.
  std::optional<bool> ntfs;
  bool user_xattrs_unsupported = false;
  std::u16string type_name;
};

using VolumeKey = std::tuple<bool, std::uint64_t, std::uint64_t>;

// The flag is part of the key, so equal mount ids that differ in it get separate entries.
VolumeKey KeyOf(const EntryStatus& status) {
  return {status.mount_id_unique, status.mount_id, status.device};
}

class VolumeCache {
 public:
  template <typename Use>
  auto With(const EntryStatus& status, Use use) {
    // use runs under the lock, so it must be short and must not call With again: the mutex is not
    // recursive. A volume not seen before gets default traits, and the plain auto return type
    // hands results out as copies.
    const std::lock_guard lock(mutex_);
    return use(traits_[KeyOf(status)]);
  }

 private:
  std::mutex mutex_;
  std::map<VolumeKey, VolumeTraits> traits_;
};

VolumeCache& Cache() {
  static VolumeCache cache;
  return cache;
}

// The statfs type of the volume, by its magic number.
std::u16string AskFileSystemTypeName(int fd) {
  struct statfs info {};
  // The empty name is not taken as known by FileSystemTypeName, so a failure is asked again next
  // time.
  if (::fstatfs(fd, &info) != 0) return {};
  static const std::map<std::uint64_t, const char*> kNames = {
      {0xEF53, "ext4"},         {0x9123683E, "btrfs"},   {0x58465342, "xfs"},
      {0x01021994, "tmpfs"},    {0x4D44, "vfat"},        {0x2011BAB0, "exfat"},
      {0x65735546, "fuse"},     {0x6969, "nfs"},         {0xFF534D42, "cifs"},
      {0xFE534D42, "smb2"},     {0x794C7630, "overlay"}, {0xF2F52010, "f2fs"},
      {0x2FC12FC1, "zfs"},      {0x9660, "iso9660"},     {0x15013346, "udf"},
      {0x73717368, "squashfs"}, {0x9FA0, "proc"},        {0x62656572, "sysfs"},
      {0x5346544E, "ntfs"},     {0x7366746E, "ntfs3"},   {0x858458F6, "ramfs"},
      {0x01021997, "v9fs"}};
  // f_type can be a signed type; going through 32 bits first keeps a magic number with its top bit
  // set, such as 0xFF534D42, from being sign-extended and missing its entry.
  const auto type = static_cast<std::uint64_t>(static_cast<std::uint32_t>(info.f_type));
  const auto found = kNames.find(type);
  if (found != kNames.end()) return AsciiToU16(found->second);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex = "0x";
  // Writes eight digits, highest first: an unlisted type 0x1234 becomes "0x00001234".
  for (int shift = 28; shift >= 0; shift -= 4) hex.push_back(kDigits[(type >> shift) & 0xF]);
  return AsciiToU16(hex);
}

}  // namespace

bool IsNtfsVolume(const XattrTarget& target, const EntryStatus& status) {
  const std::optional<bool> known =
      Cache().With(status, [](VolumeTraits& traits) { return traits.ntfs; });
  if (known) return *known;
  const bool ntfs = ReadXattr(target, kNtfsAttribName).status == XattrStatus::Found;
  // A link or a special file may answer differently from the volume's files and folders.
  if (S_ISREG(status.mode) || S_ISDIR(status.mode)) {
    Cache().With(status, [ntfs](VolumeTraits& traits) { traits.ntfs = ntfs; });
  }
  return ntfs;
}

bool UserXattrsUnsupported(const EntryStatus& status) {
  return Cache().With(status, [](VolumeTraits& traits) { return traits.user_xattrs_unsupported; });
}

void NoteUserXattrsUnsupported(const EntryStatus& status) {
  Cache().With(status, [](VolumeTraits& traits) { traits.user_xattrs_unsupported = true; });
}

bool ContentsWritesKeepAttributes(int fd, const EntryStatus& status) {
  // An unlisted type's hex name or the empty name of a failed query is not in the set, so an
  // unknown volume answers false.
  static const std::set<std::u16string> kKeeping = {u"ext4", u"btrfs", u"xfs", u"tmpfs", u"f2fs"};
  return kKeeping.contains(FileSystemTypeName(fd, status));
}

std::u16string FileSystemTypeName(int fd, const EntryStatus& status) {
  std::u16string known =
      Cache().With(status, [](VolumeTraits& traits) { return traits.type_name; });
  if (!known.empty()) return known;
  std::u16string name = AskFileSystemTypeName(fd);
  Cache().With(status, [&name](VolumeTraits& traits) { traits.type_name = name; });
  return name;
}

}  // namespace stampwise::platform::posix
