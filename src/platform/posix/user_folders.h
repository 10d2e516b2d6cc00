#pragma once
// The folders of the user the program runs for, as the XDG base directories name them.
#include <string>

namespace stampwise::platform::posix {

// $HOME, else the password database's home folder, else "/".
std::u16string HomeFolder();

// $XDG_STATE_HOME/stampwise (when absolute), else ~/.local/state/stampwise.
std::string StateFolderPath();

}  // namespace stampwise::platform::posix
