#pragma once
// --install-menus: the file managers that read menu entries from the user's own folders only
// (Nautilus and Thunar) get the installed entries there.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace stampwise::shell_app {

class MenuInstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UserMenuPlaces {
  std::filesystem::path nautilus_scripts;  // the folder of Nautilus scripts
  std::filesystem::path thunar_actions;    // Thunar's uca.xml
};

// From XDG_DATA_HOME and XDG_CONFIG_HOME, else their defaults below HOME.
[[nodiscard]] UserMenuPlaces UserMenuPlacesFromEnvironment();

// installed: the program's data folder (share/stampwise), which holds nautilus-scripts/ and
// thunar/stampwise-uca.xml. Links the scripts in, replacing earlier links of those names, and
// puts the Thunar actions into uca.xml in place of earlier ones of the same unique-id, keeping
// every other action. Returns one line a file manager saying what was done. Throws
// MenuInstallError and leaves uca.xml as it was when it cannot be read as XML.
[[nodiscard]] std::vector<std::string> InstallUserMenus(const std::filesystem::path& installed,
                                                        const UserMenuPlaces& places);

}  // namespace stampwise::shell_app
