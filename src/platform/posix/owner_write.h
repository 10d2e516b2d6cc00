#pragma once
// User extended attributes need write permission on the item, yet the owner of a read-only
// item may still change its metadata, as on Windows; the owner's write permission is lent for
// the length of one write.
#include <functional>

#include "platform/posix/open_item.h"

namespace stampwise::platform::posix {

// Runs write (which returns 0 or an errno); when it is refused for want of permission on an
// item without the owner's write permission, grants that permission, runs it again and takes
// the permission back. A link has no permission to lend.
int WithOwnerWrite(const HeldItem& item, const std::function<int()>& write);

// fchmod of the held item (through its proc path when it is held path-only); 0 or the errno.
int ChangeMode(const HeldItem& item, mode_t mode);

}  // namespace stampwise::platform::posix
