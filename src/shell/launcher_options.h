#pragma once
// The command line of stampwise-shell: [--verb 0|1|2] [--picked PATH] [--timeout SECONDS]
// [--no-wait] [--] PATH..., or --install-menus, --help, --version.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace stampwise {

class LauncherUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LauncherOptions {
  int verb = 0;
  std::optional<std::u16string> picked;  // verb 1 without it picks the first path
  std::chrono::seconds timeout{60};
  bool help = false;
  bool version = false;
  bool install_menus = false;  // turn the Nautilus and Thunar entries on for this user
  std::vector<std::u16string> paths;
};

// arguments: without the program name. Throws LauncherUsageError.
LauncherOptions ParseLauncherArguments(const std::vector<std::u16string>& arguments);

extern const char* const kLauncherUsage;

}  // namespace stampwise
