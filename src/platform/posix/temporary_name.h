#pragma once
// A file under a fresh temporary name in an open folder, for a replacement to be renamed over
// its target.
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/intent.h"
#include "platform/posix/unique_fd.h"
#include "platform/status.h"

namespace stampwise::platform::posix {

struct TemporaryFile {
  UniqueFd fd;
  std::string name;
  // Noted before the name was made; the note goes once the name is renamed or removed, so the
  // file must go first.
  std::optional<HeldIntent> intent;
};

// Created with mode (less the umask), never through a link, never over an existing entry.
[[nodiscard]] Result<TemporaryFile> CreateTemporaryFile(int dir_fd, mode_t mode);

}  // namespace stampwise::platform::posix
