#include "platform/posix/open_item.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/fd_io.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform::posix {

namespace {

// Through /proc/self/fd/N, which leads to the held item itself: no O_NOFOLLOW there.
constexpr int kReopenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

UniqueFd OpenNoAtime(int dir_fd, const char* name, int flags) {
  UniqueFd fd(::openat(dir_fd, name, flags | O_NOATIME));
  if (!fd && errno == EPERM) fd = UniqueFd(::openat(dir_fd, name, flags));
  return fd;
}

Result<EntryStatus> StatItem(int dir_fd, const char* name, const FileIdentity& identity) {
  const auto status = StatEntry(dir_fd, name);
  if (!status) return LastError();
  if (IdentityOf(*status) != identity) return FileError::ItemReplaced;
  return *status;
}

Status CheckIdentity(int dir_fd, const char* name, const FileIdentity& identity) {
  const auto status = StatItem(dir_fd, name, identity);
  return status.ok() ? Status() : Status(status.error());
}

Result<HeldItem> HoldItem(int dir_fd, const char* name, const FileIdentity& identity) {
  HeldItem held;
  // Path-only first: that open does nothing to the item, whatever it is.
  UniqueFd path_fd(::openat(dir_fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!path_fd) return LastError();
  const auto status = StatOpenFile(path_fd.get());
  if (!status) return LastError();
  if (IdentityOf(*status) != identity) return FileError::ItemReplaced;
  held.status = *status;
  if (S_ISREG(status->mode) || S_ISDIR(status->mode)) {
    // The same item opened again through its path-only descriptor, for reading.
    UniqueFd readable = OpenNoAtime(AT_FDCWD, ProcPath(path_fd.get()).c_str(), kReopenFlags);
    if (readable) {
      held.fd = std::move(readable);
      return held;
    }
  }
  held.fd = std::move(path_fd);
  held.path_only = true;
  return held;
}

}  // namespace stampwise::platform::posix
