#pragma once
// Where the hand-off sockets live: a folder only this user can enter.
#include <optional>
#include <string>
#include <string_view>

namespace stampwise::platform::posix {

// $XDG_RUNTIME_DIR/stampwise, or /tmp/stampwise-<uid> when XDG_RUNTIME_DIR is unset.
std::string HandoffFolderPath();

// Creates the folder when needed (mode 0700) and checks it; throws HandoffError naming the
// folder when it is not a real folder owned by this user with no access for anybody else.
std::string PreparePrivateHandoffFolder();

// The folder when it exists and passes the same checks; nothing otherwise.
std::optional<std::string> ExistingPrivateHandoffFolder();

// The socket path of an event; throws HandoffError when it does not fit a socket address.
std::string HandoffSocketPath(const std::string& folder, std::u16string_view name);

}  // namespace stampwise::platform::posix
