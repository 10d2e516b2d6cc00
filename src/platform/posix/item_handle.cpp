#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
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

// An item opened for its metadata, held open for reading; a link or an unreadable item is held
// as a path-only descriptor and changed by its path, never followed. What the item is and where it
// lives is asked only by the steps that need it: a change of the accessed and modified stamps alone
// needs nothing but the descriptor.
class PosixItemHandle final : public ItemHandle {
 public:
  PosixItemHandle(posix::UniqueFd fd, bool path_only, std::string path,
                  std::optional<posix::EntryStatus> status)
      : fd_(std::move(fd)), path_only_(path_only), path_(std::move(path)), status_(status) {}

  bool SetTimes(FileTime created, FileTime accessed, FileTime modified) override {
    if (!posix::ToTimespec(created) || !posix::ToTimespec(accessed) ||
        !posix::ToTimespec(modified) || !Status()) {
      return false;
    }
    return SetCreated(created) && SetAccessedAndModified(accessed, modified);
  }

  bool SetAccessedAndModified(FileTime accessed, FileTime modified) override {
    const auto access_time = posix::ToTimespec(accessed);
    const auto modify_time = posix::ToTimespec(modified);
    if (!access_time || !modify_time) return false;
    const timespec times[2] = {*access_time, *modify_time};
    if (path_only_) return ::utimensat(AT_FDCWD, path_.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    return ::futimens(fd_.get(), times) == 0;
  }

  bool SetCompression(bool compressed) override {
    if (!Status() || !Ntfs()) return false;
    const posix::XattrValue current = posix::ReadXattr(Target(), posix::kNtfsAttribName);
    const auto bits = posix::DecodeBigEndian(current.bytes, 4);
    if (!bits) return false;
    const std::uint64_t wanted =
        compressed ? (*bits | kAttrCompressed) : (*bits & ~std::uint64_t{kAttrCompressed});
    if (wanted == *bits) return true;
    if (posix::WriteXattr(Target(), posix::kNtfsAttribName, posix::EncodeBigEndian(wanted, 4)) !=
        0) {
      return false;
    }
    // ntfs-3g accepts the bit on an existing file without compressing it; only a folder (whose
    // new files are then compressed) takes it. Say what happened.
    const posix::XattrValue after = posix::ReadXattr(Target(), posix::kNtfsAttribName);
    return posix::DecodeBigEndian(after.bytes, 4) == wanted;
  }

 private:
  // The item as the open descriptor sees it; read once, when first needed.
  const posix::EntryStatus* Status() {
    if (!status_) status_ = posix::StatOpenFile(fd_.get());
    return status_ ? &*status_ : nullptr;
  }

  bool Ntfs() {
    if (!ntfs_) ntfs_ = posix::IsNtfsVolume(path_.c_str(), *status_);
    return *ntfs_;
  }

  // A special file is held open for reading, but its extended attributes are reached by its
  // path. Only after Status().
  posix::XattrTarget Target() const {
    const bool by_path = path_only_ || (!S_ISREG(status_->mode) && !S_ISDIR(status_->mode));
    return by_path ? posix::XattrTarget{-1, path_.c_str()} : posix::XattrTarget{fd_.get()};
  }

  bool SetCreated(FileTime created) {
    if (Ntfs()) {
      return posix::WriteXattr(Target(), posix::kNtfsCrtimeName,
                               posix::EncodeBigEndian(created, 8)) == 0;
    }
    // Only files and folders can hold user.DOSATTRIB; elsewhere, and on volumes without
    // extended attributes, the created time stays what the volume says, as on FAT.
    const posix::EntryStatus& status = *status_;
    if (!S_ISREG(status.mode) && !S_ISDIR(status.mode)) return true;
    if (posix::UserXattrsUnsupported(status)) return true;
    const posix::XattrValue current = posix::ReadXattr(Target(), posix::kDosAttribName);
    if (current.status == posix::XattrStatus::Unsupported) {
      posix::NoteUserXattrsUnsupported(status);
      return true;
    }
    if (current.status == posix::XattrStatus::Failed) return false;
    std::optional<posix::DosAttrib> stored;
    if (current.status == posix::XattrStatus::Found) stored = posix::DecodeDosAttrib(current.bytes);
    const std::optional<FileTime> current_created =
        stored && stored->create_time ? stored->create_time : status.born;
    if (current_created == created) return true;
    posix::DosAttrib updated = stored.value_or(posix::DosAttrib{DefaultDosBits(), std::nullopt});
    updated.create_time = created;
    const std::vector<std::uint8_t> record = posix::EncodeDosAttrib(updated);
    const posix::XattrTarget target = Target();
    const int error = posix::WithOwnerWrite(target.fd, path_.c_str(), [&] {
      return posix::WriteXattr(target, posix::kDosAttribName, record);
    });
    if (error == ENOTSUP || error == EOPNOTSUPP) {
      posix::NoteUserXattrsUnsupported(status);
      return true;
    }
    return error == 0;
  }

  // The bits a new record starts with: what the item reads as apart from its name.
  std::uint32_t DefaultDosBits() const {
    std::uint32_t bits = S_ISDIR(status_->mode) ? kAttrDirectory : 0;
    if ((status_->mode & S_IWUSR) == 0) bits |= kAttrReadOnly;
    return bits;
  }

  posix::UniqueFd fd_;
  bool path_only_;
  std::string path_;
  std::optional<posix::EntryStatus> status_;
  std::optional<bool> ntfs_;
};

// Changing an item's times and metadata is its owner's right (and root's): the rule utimensat
// applies to explicit times. Write permission on the contents is not needed for that.
bool MayChangeMetadata(const posix::EntryStatus& status) {
  const uid_t user = ::geteuid();
  return user == 0 || user == status.owner;
}

// A path-only descriptor tells nothing by being opened: the owner is checked here.
std::unique_ptr<ItemHandle> OpenPathOnly(const std::string& native) {
  posix::UniqueFd fd(::open(native.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return nullptr;
  const auto status = posix::StatOpenFile(fd.get());
  if (!status || !MayChangeMetadata(*status)) return nullptr;
  return std::make_unique<PosixItemHandle>(std::move(fd), true, native, status);
}

}  // namespace

std::unique_ptr<ItemHandle> OpenItemHandle(const std::u16string& path) {
  const auto system_path = posix::SystemPath(path);
  if (!system_path) return nullptr;
  const std::string& native = *system_path;
  // O_NOATIME is granted to the item's owner and to a process that may act as any owner, the
  // same rule as for setting explicit times, so the open itself checks the right (EPERM).
  posix::UniqueFd fd(::open(native.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOATIME));
  if (!fd) {
    if (errno == ELOOP || errno == EACCES || errno == ENXIO) return OpenPathOnly(native);
    return nullptr;
  }
  return std::make_unique<PosixItemHandle>(std::move(fd), false, native, std::nullopt);
}

}  // namespace stampwise::platform
