/*
 * Asks the system about the running process: its folders, its arguments and its limit on open
 * files.
 */
#include "platform/process.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/paths.h"
#include "platform/text.h"

namespace stampwise::platform {

std::u16string ExecutableFolder() {
  std::string target(4096, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length < 0) return {};
    // readlink cuts a long target without an error and adds no terminator. A result that fills the
    // buffer may be cut, so the buffer doubles and the call is repeated.
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      break;
    }
    target.resize(target.size() * 2);
  }
  return ExcludeTrailingDelimiter(DirectoryPart(PathFromNative(target)));
}

std::u16string WorkingFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::u16string() : PathFromNative(folder.native());
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  // Skips the program name; with argc 0 both ends are argv and the list is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  // A process may raise its soft limit up to the hard one without privilege.
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace stampwise::platform
