#pragma once
// What one statx call tells about an entry, without following a final link.
#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "platform/file_system.h"

namespace stampwise::platform::posix {

struct EntryStatus {
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // Identifies the mount; unique for the life of the system when the kernel offers that.
  std::uint64_t mount_id = 0;
  bool mount_id_unique = false;
  FileTime modified = 0;
  FileTime accessed = 0;
  std::uint8_t modified_rest_ns = 0;  // past the 100-ns unit
  std::uint8_t accessed_rest_ns = 0;
  std::optional<FileTime> born;
};

// dir_fd may be AT_FDCWD; an empty name with fd describes the open file itself.
std::optional<EntryStatus> StatEntry(int dir_fd, const char* name);
std::optional<EntryStatus> StatOpenFile(int fd);

}  // namespace stampwise::platform::posix
