#include "platform/posix/owner_write.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace stampwise::platform::posix {

namespace {

int ChangeMode(int fd, const char* path, mode_t mode) {
  const int result = fd >= 0 ? ::fchmod(fd, mode) : ::chmod(path, mode);
  return result == 0 ? 0 : errno;
}

}  // namespace

int WithOwnerWrite(int fd, const char* path, const std::function<int()>& write) {
  const int first = write();
  if (first != EACCES && first != EPERM) return first;
  struct stat info {};
  const int looked = fd >= 0 ? ::fstat(fd, &info) : ::lstat(path, &info);
  // A link has no permission to lend; with the permission there the refusal has another cause.
  if (looked != 0 || S_ISLNK(info.st_mode) || (info.st_mode & S_IWUSR) != 0) return first;
  const mode_t permissions = info.st_mode & 07777;
  if (ChangeMode(fd, path, permissions | S_IWUSR) != 0) return first;
  const int second = write();
  const int restored = ChangeMode(fd, path, permissions);
  return second != 0 ? second : restored;
}

}  // namespace stampwise::platform::posix
