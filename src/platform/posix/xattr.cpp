/*
 * Reads, writes, removes and lists extended attributes, picking the system call by the part of
 * XattrTarget that is set: fd first, then proc_path, then the name in a folder, which only reads
 * accept. For such a name Get tries getxattrat and falls back to a path-only descriptor of the
 * entry. Once the system has refused getxattrat, a flag shared by all threads skips it for the
 * rest of the process. The helpers report failure through errno, which ReadXattr turns into a
 * status.
 */
#include "platform/posix/xattr.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/posix/unique_fd.h"

namespace stampwise::platform::posix {

namespace {

// getxattrat has one number on every architecture; the C library may not name it yet.
#ifdef SYS_getxattrat
constexpr long kGetxattrat = SYS_getxattrat;
#else
constexpr long kGetxattrat = 464;
#endif

// The kernel reads this struct through a pointer and is told its size, so the order and widths of
// the fields are fixed: 8 + 4 + 4 bytes, without padding.
struct XattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};

// Relaxed order is enough, as the flag guards no other data; a thread that sees it late makes one
// more refused call.
std::atomic<bool> getxattrat_missing{false};

// -1 with errno ENOSYS when the system cannot read attributes relative to a folder.
ssize_t GetInFolder(int dir_fd, const char* name_in_dir, const char* name, void* buffer,
                    std::size_t size) {
  if (getxattrat_missing.load(std::memory_order_relaxed)) {
    errno = ENOSYS;
    return -1;
  }
  XattrArgs args{reinterpret_cast<std::uintptr_t>(buffer), static_cast<std::uint32_t>(size), 0};
  const long got =
      ::syscall(kGetxattrat, dir_fd, name_in_dir, AT_SYMLINK_NOFOLLOW, name, &args, sizeof args);
  // A sandbox may refuse a call it does not know with EPERM, which getxattr never gives for
  // the attributes read here.
  if (got < 0 && (errno == ENOSYS || errno == EPERM)) {
    getxattrat_missing.store(true, std::memory_order_relaxed);
    // Both refusals become ENOSYS, the one error on which Get takes its fallback.
    errno = ENOSYS;
  }
  return static_cast<ssize_t>(got);
}

ssize_t Get(XattrTarget target, const char* name, void* buffer, std::size_t size) {
  if (target.fd >= 0) return ::fgetxattr(target.fd, name, buffer, size);
  if (target.proc_path != nullptr) return ::getxattr(target.proc_path, name, buffer, size);
  const ssize_t got = GetInFolder(target.dir_fd, target.name_in_dir, name, buffer, size);
  // Other errors, such as ENODATA for an absent attribute, are the real answer and go back as they
  // are.
  if (got >= 0 || errno != ENOSYS) return got;
  // Without getxattrat: through a descriptor of the entry itself, which never follows a link.
  const UniqueFd item(::openat(target.dir_fd, target.name_in_dir, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!item) return -1;
  // fgetxattr refuses an O_PATH descriptor with EBADF, hence the way through its /proc path.
  return ::getxattr(ProcPath(item.get()).c_str(), name, buffer, size);
}

XattrStatus StatusOfError(int error) {
  if (error == ENODATA) return XattrStatus::Missing;
  if (error == ENOTSUP || error == EOPNOTSUPP) return XattrStatus::Unsupported;
  return XattrStatus::Failed;
}

}  // namespace

XattrValue ReadXattr(XattrTarget target, const char* name) {
  // Most values we read are small: one call usually does it.
  XattrValue value;
  value.bytes.resize(256);
  // A value of 300 bytes fails with ERANGE at 256, is measured, and fits the 301-byte buffer of
  // the second attempt, which is then cut to 300. The value may grow between measuring and
  // reading, so this repeats, but not without end.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t got = Get(target, name, value.bytes.data(), value.bytes.size());
    if (got >= 0) {
      value.bytes.resize(static_cast<std::size_t>(got));
      value.status = XattrStatus::Found;
      return value;
    }
    if (errno != ERANGE) {
      value.error = errno;
      value.status = StatusOfError(errno);
      value.bytes.clear();
      return value;
    }
    const ssize_t needed = Get(target, name, nullptr, 0);
    if (needed < 0) break;
    // The extra byte keeps the buffer from being empty: a size of 0 would ask for the length
    // instead of the value.
    value.bytes.resize(static_cast<std::size_t>(needed) + 1);
  }
  value.bytes.clear();
  value.status = XattrStatus::Failed;
  return value;
}

int WriteXattr(XattrTarget target, const char* name, const std::vector<std::uint8_t>& bytes) {
  if (target.fd < 0 && target.proc_path == nullptr) return EBADF;
  const int result = target.fd >= 0
                         ? ::fsetxattr(target.fd, name, bytes.data(), bytes.size(), 0)
                         : ::setxattr(target.proc_path, name, bytes.data(), bytes.size(), 0);
  return result == 0 ? 0 : errno;
}

int RemoveXattr(XattrTarget target, const char* name) {
  if (target.fd < 0 && target.proc_path == nullptr) return EBADF;
  const int result =
      target.fd >= 0 ? ::fremovexattr(target.fd, name) : ::removexattr(target.proc_path, name);
  // An attribute that is already gone counts as removed.
  return result == 0 || errno == ENODATA ? 0 : errno;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool ListXattrs(int fd, std::vector<std::string>& names) {
  names.clear();
  std::vector<char> buffer;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t needed = ::flistxattr(fd, nullptr, 0);
    // A file system without extended attributes has none to list, so this is success with no
    // names.
    if (needed < 0) return errno == ENOTSUP || errno == EOPNOTSUPP;
    if (needed == 0) return true;
    buffer.resize(static_cast<std::size_t>(needed));
    const ssize_t got = ::flistxattr(fd, buffer.data(), buffer.size());
    // The list grew between the two calls; measure it again.
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    // The names lie end to end, each closed by a zero byte: for "user.a" and "user.bc", at goes 0,
    // 7, 15 and stops at got = 15.
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::string name(buffer.data() + at);
      at += name.size() + 1;
      if (!name.empty()) names.push_back(name);
    }
    return true;
  }
  return false;
}

}  // namespace stampwise::platform::posix
