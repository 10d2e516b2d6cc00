#pragma once
// User extended attributes need write permission on the item, yet the owner of a read-only
// item may still change its metadata, as on Windows; the owner's write permission is lent for
// the length of one write.
#include <functional>

namespace stampwise::platform::posix {

// Runs write (which returns 0 or an errno); when it is refused for want of permission on an
// item without the owner's write permission, grants that permission, runs it again and takes
// the permission back. fd is used when it is an open file, else path (never followed).
int WithOwnerWrite(int fd, const char* path, const std::function<int()>& write);

}  // namespace stampwise::platform::posix
