#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_system.h"
#include "platform/posix/dos_attrib.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/file_time.h"
#include "platform/posix/native_path.h"
#include "platform/posix/ntfs_xattr.h"
#include "platform/posix/owner_write.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/volume.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform {

namespace {

// An item opened for its metadata. Files and folders are held open for reading; a link, a
// special file or an unreadable item is held as a path-only descriptor and changed by its path,
// never followed.
class PosixItemHandle final : public ItemHandle {
 public:
  PosixItemHandle(posix::UniqueFd fd, bool path_only, std::string path,
                  const posix::EntryStatus& status)
      : fd_(std::move(fd)),
        path_only_(path_only),
        path_(std::move(path)),
        status_(status),
        ntfs_(posix::IsNtfsVolume(path_.c_str(), status_)) {}

  bool SetTimes(FileTime created, FileTime accessed, FileTime modified) override {
    const auto access_time = posix::ToTimespec(accessed);
    const auto modify_time = posix::ToTimespec(modified);
    if (!access_time || !modify_time || !posix::ToTimespec(created)) return false;
    if (!SetCreated(created)) return false;
    const timespec times[2] = {*access_time, *modify_time};
    if (path_only_) return ::utimensat(AT_FDCWD, path_.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    return ::futimens(fd_.get(), times) == 0;
  }

  bool SetCompression(bool compressed) override {
    if (!ntfs_) return false;
    const posix::XattrValue current = posix::ReadXattr(Target(), posix::kNtfsAttribName);
    const auto bits = posix::DecodeBigEndian(current.bytes, 4);
    if (!bits) return false;
    const std::uint64_t wanted =
        compressed ? (*bits | kAttrCompressed) : (*bits & ~std::uint64_t{kAttrCompressed});
    if (wanted == *bits) return true;
    if (posix::WriteXattr(Target(), posix::kNtfsAttribName, posix::EncodeBigEndian(wanted, 4)) != 0) {
      return false;
    }
    // ntfs-3g accepts the bit on an existing file without compressing it; only a folder (whose
    // new files are then compressed) takes it. Say what happened.
    const posix::XattrValue after = posix::ReadXattr(Target(), posix::kNtfsAttribName);
    return posix::DecodeBigEndian(after.bytes, 4) == wanted;
  }

 private:
  posix::XattrTarget Target() const {
    return path_only_ ? posix::XattrTarget{-1, path_.c_str()} : posix::XattrTarget{fd_.get()};
  }

  bool SetCreated(FileTime created) {
    if (ntfs_) {
      return posix::WriteXattr(Target(), posix::kNtfsCrtimeName,
                               posix::EncodeBigEndian(created, 8)) == 0;
    }
    // Only files and folders can hold user.DOSATTRIB; elsewhere, and on volumes without
    // extended attributes, the created time stays what the volume says, as on FAT.
    if (!S_ISREG(status_.mode) && !S_ISDIR(status_.mode)) return true;
    if (posix::UserXattrsUnsupported(status_)) return true;
    const posix::XattrValue current = posix::ReadXattr(Target(), posix::kDosAttribName);
    if (current.status == posix::XattrStatus::Unsupported) {
      posix::NoteUserXattrsUnsupported(status_);
      return true;
    }
    if (current.status == posix::XattrStatus::Failed) return false;
    std::optional<posix::DosAttrib> stored;
    if (current.status == posix::XattrStatus::Found) stored = posix::DecodeDosAttrib(current.bytes);
    const std::optional<FileTime> current_created =
        stored && stored->create_time ? stored->create_time : status_.born;
    if (current_created == created) return true;
    posix::DosAttrib updated = stored.value_or(posix::DosAttrib{DefaultDosBits(), std::nullopt});
    updated.create_time = created;
    const std::vector<std::uint8_t> record = posix::EncodeDosAttrib(updated);
    const posix::XattrTarget target = Target();
    const int error = posix::WithOwnerWrite(target.fd, path_.c_str(), [&] {
      return posix::WriteXattr(target, posix::kDosAttribName, record);
    });
    if (error == ENOTSUP || error == EOPNOTSUPP) {
      posix::NoteUserXattrsUnsupported(status_);
      return true;
    }
    return error == 0;
  }

  // The bits a new record starts with: what the item reads as apart from its name.
  std::uint32_t DefaultDosBits() const {
    std::uint32_t bits = S_ISDIR(status_.mode) ? kAttrDirectory : 0;
    if ((status_.mode & S_IWUSR) == 0) bits |= kAttrReadOnly;
    return bits;
  }

  posix::UniqueFd fd_;
  bool path_only_;
  std::string path_;
  posix::EntryStatus status_;
  bool ntfs_;
};

// Changing an item's times and metadata is its owner's right (and root's): the rule utimensat
// applies to explicit times. Write permission on the contents is not needed for that.
bool MayChangeMetadata(const posix::EntryStatus& status) {
  const uid_t user = ::geteuid();
  return user == 0 || user == status.owner;
}

}  // namespace

std::unique_ptr<ItemHandle> OpenItemHandle(const std::u16string& path) {
  const auto system_path = posix::SystemPath(path);
  if (!system_path) return nullptr;
  const std::string& native = *system_path;
  bool path_only = false;
  posix::UniqueFd fd(
      ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd && (errno == ELOOP || errno == EACCES || errno == ENXIO)) {
    fd = posix::UniqueFd(::open(native.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    path_only = true;
  }
  if (!fd) return nullptr;
  const auto status = posix::StatOpenFile(fd.get());
  if (!status || !MayChangeMetadata(*status)) return nullptr;
  if (!S_ISREG(status->mode) && !S_ISDIR(status->mode)) path_only = true;
  return std::make_unique<PosixItemHandle>(std::move(fd), path_only, native, *status);
}

}  // namespace stampwise::platform
