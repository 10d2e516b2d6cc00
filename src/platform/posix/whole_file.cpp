#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/native_path.h"
#include "platform/posix/ntfs_xattr.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/volume.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform {

namespace {

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, bytes, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

// Attributes of other namespaces are the system's business; an unprivileged copy of them may be
// refused, and dropping them takes away rather than grants.
bool MayDropAttribute(const std::string& name, int error) {
  return (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) &&
         (name.starts_with("security.") || name.starts_with("trusted."));
}

bool CopyExtendedAttributes(int from, int to, bool ntfs) {
  std::vector<std::string> names;
  if (!posix::ListXattrs(from, names)) return false;
  // ntfs-3g does not list its NTFS metadata; the attribute bits and the created time move too.
  if (ntfs) {
    names.emplace_back(posix::kNtfsAttribName);
    names.emplace_back(posix::kNtfsCrtimeName);
  }
  for (const std::string& name : names) {
    const posix::XattrValue value = posix::ReadXattr({from}, name.c_str());
    if (value.status == posix::XattrStatus::Missing) continue;
    if (value.status != posix::XattrStatus::Found) return false;
    const int error = posix::WriteXattr({to}, name.c_str(), value.bytes);
    if (error != 0 && !MayDropAttribute(name, error)) return false;
  }
  return true;
}

// A new file beside the original, removed again unless Keep() was called.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& beside) {
    const std::size_t slash = beside.find_last_of('/');
    path_ = (slash == std::string::npos ? std::string() : beside.substr(0, slash + 1)) +
            ".stampwise-XXXXXX";
    fd_ = posix::UniqueFd(::mkostemp(path_.data(), O_CLOEXEC));
    if (!fd_) path_.clear();
  }
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  explicit operator bool() const { return static_cast<bool>(fd_); }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
  posix::UniqueFd fd_;
};

void SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const posix::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::u16string& path) {
  // As much as the file held when it was opened.
  return ReadFilePrefix(path, std::numeric_limits<std::size_t>::max());
}

bool ReplaceFileContents(const std::u16string& path, const std::vector<std::uint8_t>& contents) {
  const auto system_path = posix::SystemPath(path);
  if (!system_path) return false;
  const std::string& native = *system_path;
  // A link is never replaced by a file; only a regular file's contents are replaced.
  const posix::UniqueFd original(::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!original) return false;
  const auto status = posix::StatOpenFile(original.get());
  if (!status || !S_ISREG(status->mode)) return false;

  TemporaryFile temporary(native);
  if (!temporary) return false;
  if (!WriteAll(temporary.fd(), contents.data(), contents.size(), 0)) return false;
  // The owner first: changing it may clear the set-id bits that the mode then restores. Owner
  // and group are asked apart, so that a user may keep at least the group.
  if (::fchown(temporary.fd(), status->owner, static_cast<gid_t>(-1)) != 0 && errno != EPERM) {
    return false;
  }
  if (::fchown(temporary.fd(), static_cast<uid_t>(-1), status->group) != 0 && errno != EPERM) {
    return false;
  }
  // The attributes before the mode: a read-only mode would refuse them.
  if (!CopyExtendedAttributes(original.get(), temporary.fd(),
                              posix::IsNtfsVolume(native.c_str(), *status))) {
    return false;
  }
  if (::fchmod(temporary.fd(), status->mode & 07777) != 0) return false;
  if (::fsync(temporary.fd()) != 0) return false;
  if (::rename(temporary.path().c_str(), native.c_str()) != 0) return false;
  temporary.Keep();
  SyncFolderOf(native);
  return true;
}

bool PatchFileBytes(const std::u16string& path, std::uint64_t offset,
                    const std::vector<std::uint8_t>& bytes) {
  const auto system_path = posix::SystemPath(path);
  if (!system_path) return false;
  const posix::UniqueFd fd(::open(system_path->c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd) return false;
  struct stat info {};
  // A patch replaces bytes that are there; it never grows the file.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      offset > static_cast<std::uint64_t>(info.st_size) ||
      bytes.size() > static_cast<std::uint64_t>(info.st_size) - offset) {
    return false;
  }
  // No flush: the bytes replace others of equal length, so the file is whole at every moment,
  // and waiting for the disk would cost more than the rest of a photo's patch.
  return WriteAll(fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
}

}  // namespace stampwise::platform
