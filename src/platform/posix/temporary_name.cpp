/*
 * Creates a file under a random name in an open folder, trying again while names are taken. The
 * intent is noted before each attempt, so the file never exists without its note, and goes to the
 * caller with the descriptor and name.
 */
#include "platform/posix/temporary_name.h"

#include <errno.h>
#include <fcntl.h>

#include <cstdio>
#include <random>

#include "platform/posix/fd_io.h"
#include "platform/posix/intent_recovery.h"

namespace stampwise::platform::posix {

namespace {

constexpr int kAttempts = 16;

}  // namespace

Result<TemporaryFile> CreateTemporaryFile(int dir_fd, mode_t mode) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char suffix[17];
    // Sixteen hex digits and the terminating null fill the 17 bytes exactly.
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    std::string name = std::string(".stampwise-") + suffix;
    auto intent = NoteTemporaryFile(dir_fd, name);
    if (!intent.ok()) return intent.error();
    UniqueFd fd(
        ::openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd) return TemporaryFile{std::move(fd), std::move(name), std::move(*intent)};
    if (errno != EEXIST) return LastError();
  }
  return std::error_code(EEXIST, std::system_category());
}

}  // namespace stampwise::platform::posix
