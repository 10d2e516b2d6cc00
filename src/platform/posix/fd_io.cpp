/*
 * Moves blocks of bytes through a file descriptor, repeating calls that a signal interrupts or
 * that transfer just a part. WriteAll and ReadAt succeed only with the full length done, while
 * ReadUpTo takes the end of the file as a normal stop.
 */
#include "platform/posix/fd_io.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>

namespace stampwise::platform::posix {

namespace {

constexpr std::size_t kReadChunk = std::size_t{256} * 1024;

}  // namespace

// A negative offset writes at the descriptor's current position. After an error, the bytes already
// written stay written.
Status WriteAll(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = offset >= 0 ? ::pwrite(fd, bytes.data(), bytes.size(), offset)
                                        : ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return LastError();
    // Without this a call that writes nothing would repeat forever.
    if (written == 0) return std::error_code(EIO, std::system_category());
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    if (offset >= 0) offset += written;
  }
  return {};
}

Status ReadAt(int fd, off_t offset, std::span<std::uint8_t> into) {
  while (!into.empty()) {
    const ssize_t got = ::pread(fd, into.data(), into.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    // The file ended before the buffer was full.
    if (got == 0) return ErrorOf(EIO);
    into = into.subspan(static_cast<std::size_t>(got));
    offset += got;
  }
  return {};
}

Result<std::vector<std::uint8_t>> ReadUpTo(int fd, std::size_t max_bytes) {
  std::vector<std::uint8_t> bytes;
  while (bytes.size() < max_bytes) {
    const std::size_t filled = bytes.size();
    // Growing by at most 256 KiB a turn ties memory to the file's real length, not to max_bytes.
    bytes.resize(filled + std::min(kReadChunk, max_bytes - filled));
    const ssize_t got =
        ::pread(fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) {
      // Drops the unfilled tail, so the size again counts only bytes read.
      bytes.resize(filled);
      continue;
    }
    if (got < 0) return LastError();
    bytes.resize(filled + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  return bytes;
}

}  // namespace stampwise::platform::posix
