#pragma once
// Folders of the user's own, as opposed to the program's.
#include <string>

namespace stampwise::platform {

// Stampwise's folder among the user's configuration, without a trailing delimiter: on POSIX
// $XDG_CONFIG_HOME/Stampwise, or ~/.config/Stampwise when that variable is unset or relative;
// on Windows %APPDATA%\Stampwise, empty when APPDATA is unset.
std::u16string UserConfigFolder();

}  // namespace stampwise::platform
