#pragma once
// Opening entries of an open folder: never through a link, leaving the accessed stamp alone where
// the system allows it, and only while the entry is the item that was read.
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/unique_fd.h"
#include "platform/status.h"

namespace stampwise::platform::posix {

// openat with O_NOATIME, which only the item's owner (or a process that may act as any owner)
// may ask for; for anyone else the open goes on without it.
UniqueFd OpenNoAtime(int dir_fd, const char* name, int flags);

// An item held for a change of its metadata. A regular file or folder is held open for reading,
// so that its extended attributes and mode are changed through the descriptor; anything else
// (a link, a special file, an item the user may not read) is held as a path-only descriptor and
// reached through ProcPath, never opened for reading (a device could act on that).
struct HeldItem {
  UniqueFd fd;
  bool path_only = false;
  EntryStatus status;
};

// Fails with FileError::ItemReplaced when the entry is no longer the item identity names.
[[nodiscard]] Result<HeldItem> HoldItem(int dir_fd, const char* name, const FileIdentity& identity);

// Whether the entry is still the item identity names, without opening it.
[[nodiscard]] Status CheckIdentity(int dir_fd, const char* name, const FileIdentity& identity);
// The same, with what the check read of the entry.
[[nodiscard]] Result<EntryStatus> StatItem(int dir_fd, const char* name,
                                           const FileIdentity& identity);

}  // namespace stampwise::platform::posix
