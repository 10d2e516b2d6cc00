/*
 * Gives a journalled write and its later recovery one way to reach a regular file through an open
 * descriptor. OpenJournalled builds an owning target from a path, and its methods then read,
 * write, resize, stamp and flush that file. The status read at opening supplies the identity
 * throughout, and the length until a write or resize goes through the target. RealPath separately
 * turns a folder's descriptor into a path.
 */
#include "platform/posix/journal_target.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/fd_io.h"
#include "platform/posix/file_time.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform::posix {

FileIdentity DescriptorTarget::Identity() const { return {status_.device, status_.inode}; }

Result<std::uint64_t> DescriptorTarget::Length() const {
  if (!written_) return status_.size;
  const auto status = StatOpenFile(fd_);
  if (!status) return LastError();
  return status->size;
}

Status DescriptorTarget::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  return posix::ReadAt(fd_, static_cast<off_t>(offset), into);
}

Status DescriptorTarget::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  // Set before the write, since one that fails halfway may already have changed the length.
  written_ = true;
  return WriteAll(fd_, bytes, static_cast<off_t>(offset));
}

Status DescriptorTarget::Grow(std::uint64_t length) {
  const auto old = Length();
  if (!old.ok()) return old.error();
  // Never shrinks: a length of 80 on a file of 100 bytes leaves it alone.
  if (length <= *old) return {};
  written_ = true;
  // Allocated, not only sized, so that a full volume refuses now; FUSE volumes (ntfs-3g) and a
  // few others cannot allocate ahead and are only sized.
  if (::fallocate(fd_, 0, static_cast<off_t>(*old), static_cast<off_t>(length - *old)) == 0) {
    return {};
  }
  if (errno != EOPNOTSUPP) return LastError();
  return SetLength(length);
}

Status DescriptorTarget::SetLength(std::uint64_t length) {
  written_ = true;
  while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return LastError();
  }
  return {};
}

Status DescriptorTarget::SetModified(FileTime modified) {
  const auto time = ToTimespec(modified);
  if (!time) return ErrorOf(EINVAL);
  // UTIME_OMIT leaves the accessed stamp as it is.
  const timespec times[2] = {{0, UTIME_OMIT}, *time};
  if (::futimens(fd_, times) != 0) return LastError();
  return {};
}

Status DescriptorTarget::Flush() {
  if (::fsync(fd_) != 0) return LastError();
  return {};
}

Result<std::string> RealPath(int dir_fd) {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = ::readlink(ProcPath(dir_fd).c_str(), path.data(), path.size());
  if (length < 0) return LastError();
  // readlink cuts silently, so a filled buffer may hold only part: with a PATH_MAX of 4096, 4095
  // bytes pass and 4096 are refused.
  if (static_cast<std::size_t>(length) >= path.size() || path[0] != '/') {
    return ErrorOf(ENAMETOOLONG);
  }
  path.resize(static_cast<std::size_t>(length));
  return path;
}

Result<std::unique_ptr<JournalTarget>> OpenJournalled(const JournalSubject& subject) {
  UniqueFd fd(
      ::open(subject.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    // ELOOP is a final link refused by O_NOFOLLOW, EISDIR a folder opened for writing.
    return errno == ELOOP || errno == EISDIR
               ? Result<std::unique_ptr<JournalTarget>>(FileError::NotRegularFile)
               : Result<std::unique_ptr<JournalTarget>>(LastError());
  }
  const auto status = StatOpenFile(fd.get());
  if (!status) return LastError();
  // A FIFO or device can open without error, so the type is checked on the descriptor itself.
  if (!S_ISREG(status->mode)) return FileError::NotRegularFile;
  return std::unique_ptr<JournalTarget>(std::make_unique<DescriptorTarget>(std::move(fd), *status));
}

}  // namespace stampwise::platform::posix
