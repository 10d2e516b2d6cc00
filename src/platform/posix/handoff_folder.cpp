/*
 * Chooses the per-user folder for the hand-off sockets and checks it before its path is given out.
 * The creating side uses PreparePrivateHandoffFolder, which makes the folder and throws when the
 * check fails. The connecting side uses ExistingPrivateHandoffFolder, which creates nothing and
 * returns nullopt instead. HandoffSocketPath then joins the event name to that folder.
 */
#include "platform/posix/handoff_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/handoff.h"
#include "platform/posix/unique_fd.h"
#include "platform/text.h"

namespace stampwise::platform::posix {

namespace {

enum class FolderCheck { Private, Missing, Unsafe };

FolderCheck CheckFolder(const std::string& folder) {
  // O_NOFOLLOW: a link planted in place of the folder is refused, not followed.
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Only ENOENT counts as Missing; a link or a plain file fails with another errno and is Unsafe.
  if (!fd) return errno == ENOENT ? FolderCheck::Missing : FolderCheck::Unsafe;
  struct stat info {};
  // Asks the open descriptor, not the path, so the answers belong to the folder that was opened.
  if (::fstat(fd.get(), &info) != 0) return FolderCheck::Unsafe;
  const bool ours = info.st_uid == ::geteuid();
  const bool closed_to_others = (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
  return S_ISDIR(info.st_mode) && ours && closed_to_others ? FolderCheck::Private
                                                           : FolderCheck::Unsafe;
}

}  // namespace

std::string HandoffFolderPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/stampwise";
  return "/tmp/stampwise-" + std::to_string(::geteuid());
}

std::string PreparePrivateHandoffFolder() {
  std::string folder = HandoffFolderPath();
  // EEXIST is also what mkdir gives for a file or link of that name, so CheckFolder has the last
  // word.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw HandoffError("Cannot create the hand-off folder " + folder + ": " + std::strerror(errno));
  }
  if (CheckFolder(folder) != FolderCheck::Private) {
    throw HandoffError("The hand-off folder " + folder +
                       " is not a folder private to this user (owner only, mode 0700)");
  }
  return folder;
}

std::optional<std::string> ExistingPrivateHandoffFolder() {
  const std::string folder = HandoffFolderPath();
  if (CheckFolder(folder) != FolderCheck::Private) return std::nullopt;
  return folder;
}

std::string HandoffSocketPath(const std::string& folder, std::u16string_view name) {
  std::string path = folder + "/" + PathToNative(name);
  // The size must stay below that of sun_path to leave room for the terminating zero.
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    throw HandoffError("The hand-off socket path " + path + " is too long");
  }
  return path;
}

}  // namespace stampwise::platform::posix
