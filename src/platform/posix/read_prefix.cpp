/*
 * Reads the start of a regular file into memory, giving nullopt when it cannot be opened or read
 * or is of another kind.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/posix/native_path.h"
#include "platform/posix/unique_fd.h"

namespace stampwise::platform {

std::optional<std::vector<std::uint8_t>> ReadFilePrefix(const std::u16string& path,
                                                        std::size_t max_bytes) {
  const auto system_path = posix::SystemPath(path);
  if (!system_path) return std::nullopt;
  const posix::UniqueFd fd(::open(system_path->c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // The smaller of limit and size: a 10-byte file with a limit of 4096 takes 10 bytes.
  std::vector<std::uint8_t> bytes(std::min(max_bytes, static_cast<std::size_t>(info.st_size)));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    // The file became shorter after fstat; the resize below drops the unfilled tail.
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace stampwise::platform
