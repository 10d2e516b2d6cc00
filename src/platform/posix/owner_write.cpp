/*
 * Changes a held item's mode, and runs a metadata write that may need the owner's write permission
 * for a moment.
 */
#include "platform/posix/owner_write.h"

#include <errno.h>
#include <sys/stat.h>

#include "platform/posix/xattr.h"

namespace stampwise::platform::posix {

int ChangeMode(const HeldItem& item, mode_t mode) {
  if (S_ISLNK(item.status.mode)) return EOPNOTSUPP;
  const int result = item.path_only ? ::chmod(ProcPath(item.fd.get()).c_str(), mode)
                                    : ::fchmod(item.fd.get(), mode);
  return result == 0 ? 0 : errno;
}

int WithOwnerWrite(const HeldItem& item, const std::function<int()>& write) {
  const int first = write();
  if (first != EACCES && first != EPERM) return first;
  const mode_t mode = item.status.mode;
  // With the permission there the refusal has another cause.
  if (S_ISLNK(mode) || (mode & S_IWUSR) != 0) return first;
  // Mode 0444 becomes 0644 for the second write and goes back to 0444 whatever that write
  // returned.
  const mode_t permissions = mode & 07777;
  if (ChangeMode(item, permissions | S_IWUSR) != 0) return first;
  const int second = write();
  const int restored = ChangeMode(item, permissions);
  // The write's own error comes first; a failed restore is reported even though the write
  // succeeded.
  return second != 0 ? second : restored;
}

}  // namespace stampwise::platform::posix
