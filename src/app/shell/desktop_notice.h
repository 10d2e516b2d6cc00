#pragma once
// A message on the desktop, for a launcher started by a file manager, whose standard error
// nobody sees.
#include <string>

namespace stampwise::shell_app {

// Shows the text through the desktop's notification service on the session bus. Returns false
// when there is no bus or no service to take it.
[[nodiscard]] bool NotifyDesktop(const std::string& summary, const std::string& body);

}  // namespace stampwise::shell_app
