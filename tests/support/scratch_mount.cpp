/*
 * Mounts a volume for as long as an object lives, and switches the immutable flag of a file.
 */
#ifndef _WIN32
#include "support/scratch_mount.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace stampwise::testing {

ScratchMount::ScratchMount(const std::filesystem::path& where, const char* type,
                           const char* options, unsigned long flags)
    : where_(where) {
  std::filesystem::create_directories(where_);
  // The type also serves as the source, since tmpfs and ramfs have no device behind them.
  mounted_ = ::mount(type, where_.c_str(), type, flags, options) == 0;
}

ScratchMount::~ScratchMount() { Unmount(); }

bool ScratchMount::MakeReadOnly() {
  return mounted_ &&
         ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void ScratchMount::Unmount() {
  // MNT_DETACH works even while files are open. After a failure mounted_ stays true, so the
  // destructor tries again.
  if (mounted_ && ::umount2(where_.c_str(), MNT_DETACH) == 0) mounted_ = false;
}

bool SetImmutable(const std::filesystem::path& path, bool immutable) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    // Starts from the flags just read, so the others are kept: 0x80000 becomes 0x80010 when set,
    // and 0x80000 again when cleared.
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace stampwise::testing
#endif
