#pragma once
// The user's state folder, where the notes of interrupted steps and the run's journal are kept.
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/unique_fd.h"
#include "platform/status.h"

namespace stampwise::platform::posix {

// Made with its parents, for this user alone, as the XDG base directories ask.
[[nodiscard]] Result<UniqueFd> OpenStateFolder();

// A name of this process and this call, after prefix; the time tells it from a name a crashed
// process of the same number left.
[[nodiscard]] std::string FreshStateName(std::string_view prefix);

// Taken only when no running instance holds it.
[[nodiscard]] bool TakeLock(int fd);

// The names in the folder.
[[nodiscard]] std::vector<std::string> Names(int folder);

}  // namespace stampwise::platform::posix
