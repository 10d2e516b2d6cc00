/*
 * Starts a program in its own session and returns an object that tells whether it has ended.
 * LaunchProgram builds the argument list, spawns the program and wraps its pid in a
 * SpawnedProgram, whose HasEnded asks without blocking.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/handoff.h"
#include "platform/text.h"

extern char** environ;

namespace stampwise::platform {

namespace {

class SpawnedProgram final : public LaunchedProgram {
 public:
  explicit SpawnedProgram(pid_t pid) : pid_(pid) {}

  bool HasEnded() override {
    // Once waitpid has reaped the child its pid may be reused, so the answer is kept and the pid
    // not asked about again.
    if (ended_) return true;
    int status = 0;
    ended_ = ::waitpid(pid_, &status, WNOHANG) == pid_;
    return ended_;
  }

 private:
  pid_t pid_;
  bool ended_ = false;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

std::unique_ptr<LaunchedProgram> LaunchProgram(const std::u16string& program,
                                               const std::vector<std::u16string>& arguments) {
  std::vector<std::string> words{PathToNative(program)};
  words.reserve(arguments.size() + 1);
  for (const auto& argument : arguments) words.push_back(PathToNative(argument));
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // argv points into the strings of words, so words must stay unchanged until posix_spawn returns.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // A session of its own: the program outlives the terminal or file manager that started us.
  SpawnAttributes attributes;
  ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, and it does not search PATH.
  const int error =
      ::posix_spawn(&pid, words.front().c_str(), nullptr, attributes.get(), argv.data(), environ);
  if (error != 0) {
    throw HandoffError("Cannot start " + words.front() + ": " + std::strerror(error));
  }
  return std::make_unique<SpawnedProgram>(pid);
}

}  // namespace stampwise::platform
