/*
 * Builds the user's configuration and state folder paths from the XDG variables, falling back to
 * folders below the home folder. Home is taken from the environment, then from the password
 * database. The results are only strings: no folder is created or checked here.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/posix/user_folders.h"
#include "platform/text.h"

namespace stampwise::platform {

namespace {

constexpr std::size_t kPasswordBuffer = 16384;

}  // namespace

namespace posix {

std::u16string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return PathFromNative(home);
  }
  std::vector<char> buffer(kPasswordBuffer);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, and then only found tells. pw_dir points
  // into buffer, so it is converted before buffer goes.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr) {
    return PathFromNative(found->pw_dir);
  }
  return u"/";
}

std::string StateFolderPath() {
  std::string state;
  // A relative XDG_STATE_HOME is invalid and ignored.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
    state = xdg;
  } else {
    state = PathToNative(HomeFolder()) + "/.local/state";
  }
  while (state.size() > 1 && state.back() == '/') state.pop_back();
  // With the slashes trimmed, "/data//" gives "/data/stampwise".
  return state + "/stampwise";
}

}  // namespace posix

std::u16string UserConfigFolder() {
  std::u16string config;
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    config = PathFromNative(xdg);
  } else {
    config = posix::HomeFolder() + u"/.config";
  }
  while (config.size() > 1 && config.back() == u'/') config.pop_back();
  // Capitalised, unlike the state folder's name; a change of case names another folder on most
  // Linux file systems.
  return config + u"/Stampwise";
}

}  // namespace stampwise::platform
