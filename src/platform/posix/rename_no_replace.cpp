/*
 * Renames an entry between open folders without replacing one, returning the error as a value.
 */
#include "platform/posix/rename_no_replace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

#include "platform/posix/entry_status.h"

namespace stampwise::platform::posix {

int RenameNoReplace(int from_dir, const char* from, int to_dir, const char* to) {
  if (::renameat2(from_dir, from, to_dir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // Looked up first because plain renameat would replace an entry already there.
  if (StatEntry(to_dir, to)) return EEXIST;
  return ::renameat(from_dir, from, to_dir, to) == 0 ? 0 : errno;
}

}  // namespace stampwise::platform::posix
