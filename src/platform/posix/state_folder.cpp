/*
 * Opens the user's state folder, creating it if needed, and offers fresh names, a lock and a
 * listing for work inside it.
 */
#include "platform/posix/state_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/posix/user_folders.h"

namespace stampwise::platform::posix {

Result<UniqueFd> OpenStateFolder() {
  const std::string path = StateFolderPath();
  for (std::size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // An existing folder may still refuse writing, so this is checked now, with the effective user's
  // rights.
  if (!folder || ::faccessat(folder.get(), ".", W_OK, AT_EACCESS) != 0) {
    return FileError::NoStateFolder;
  }
  return folder;
}

std::string FreshStateName(std::string_view prefix) {
  static std::atomic<unsigned> names{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The counter tells apart names made within the same microsecond, and being atomic it does so
  // across threads.
  return std::string(prefix) + std::to_string(::getpid()) + "-" +
         std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "-" +
         std::to_string(names++);
}

bool TakeLock(int fd) {
  // LOCK_NB makes a lock held elsewhere fail at once; only an interrupted call is repeated.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::vector<std::string> Names(int folder) {
  std::vector<std::string> names;
  // Opened anew so that the listing has its own read position and closedir leaves the caller's
  // descriptor open.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* stream = ::fdopendir(listing);
  if (stream == nullptr) {
    ::close(listing);
    return names;
  }
  while (const dirent* item = ::readdir(stream)) names.emplace_back(item->d_name);
  ::closedir(stream);
  return names;
}

}  // namespace stampwise::platform::posix
