/*
 * Asks the kernel about one entry with a single statx call and copies the answer into an
 * EntryStatus, with the times converted to FileTime units and the nanoseconds left over. Both
 * public functions share this path and differ in how they name the entry.
 */
#include "platform/posix/entry_status.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/file_time.h"

#ifndef STATX_MNT_ID_UNIQUE
// Lets the request build with system headers that do not define the flag.
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif

namespace stampwise::platform::posix {

namespace {

timespec FromStatx(const statx_timestamp& time) {
  timespec result{};
  result.tv_sec = static_cast<time_t>(time.tv_sec);
  result.tv_nsec = static_cast<long>(time.tv_nsec);
  return result;
}

std::optional<EntryStatus> Stat(int dir_fd, const char* name, int flags) {
  struct statx info {};
  constexpr unsigned kWanted = STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID_UNIQUE;
  if (::statx(dir_fd, name, flags | AT_SYMLINK_NOFOLLOW, kWanted, &info) != 0) {
    return std::nullopt;
  }
  EntryStatus status;
  status.mode = info.stx_mode;
  status.owner = info.stx_uid;
  status.group = info.stx_gid;
  status.size = info.stx_size;
  // Major number in the high half, minor in the low: 8:1 becomes 0x800000001.
  status.device = (static_cast<std::uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
  status.inode = info.stx_ino;
  status.mount_id = info.stx_mnt_id;
  // The returned mask tells what the kernel really filled in, which can be less than was asked
  // for.
  status.mount_id_unique = (info.stx_mask & STATX_MNT_ID_UNIQUE) != 0;
  status.modified = ToFileTime(FromStatx(info.stx_mtime));
  status.accessed = ToFileTime(FromStatx(info.stx_atime));
  status.modified_rest_ns = RestNanoseconds(FromStatx(info.stx_mtime));
  status.accessed_rest_ns = RestNanoseconds(FromStatx(info.stx_atime));
  // Without a birth time from the file system the field stays empty, so callers can fall back to
  // another time.
  if ((info.stx_mask & STATX_BTIME) != 0) status.born = ToFileTime(FromStatx(info.stx_btime));
  return status;
}

}  // namespace

std::optional<EntryStatus> StatEntry(int dir_fd, const char* name) { return Stat(dir_fd, name, 0); }

std::optional<EntryStatus> StatOpenFile(int fd) { return Stat(fd, "", AT_EMPTY_PATH); }

}  // namespace stampwise::platform::posix
