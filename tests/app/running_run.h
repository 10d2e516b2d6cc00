#pragma once
// stampwise-run started as a child process, its standard output a pipe the test reads as it
// likes: a test that stops reading makes the run block on its output, and one that signals it
// stops it where it got to.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace stampwise::testing {

class RunningRun {
 public:
  // Started in folder with its state, configuration and settings file there (store), in UTC
  // and the C locale, with environment's variables added.
  RunningRun(const std::filesystem::path& folder, const std::filesystem::path& store,
             const std::vector<std::string>& arguments,
             const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    int output[2];
    if (::pipe(output) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(output[1], STDOUT_FILENO);
      ::close(output[0]);
      ::close(output[1]);
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
      ::setenv("STAMPWISE_REGISTRY", store.c_str(), 1);
      ::setenv("TZ", "UTC", 1);
      ::setenv("LC_ALL", "C", 1);
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv = {const_cast<char*>(STAMPWISE_RUN_BINARY)};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(STAMPWISE_RUN_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(output[1]);
    output_ = output[0];
  }

  ~RunningRun() {
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  RunningRun(const RunningRun&) = delete;
  RunningRun& operator=(const RunningRun&) = delete;

  [[nodiscard]] bool Started() const { return pid_ > 0 && output_ >= 0; }

  // Reads the output until enough(what was read) holds or the output ends.
  template <typename Enough>
  void ReadUntil(const Enough& enough) {
    std::array<char, 1024> chunk{};
    while (!enough(out_)) {
      const ssize_t got = ::read(output_, chunk.data(), chunk.size());
      if (got <= 0) return;
      out_.append(chunk.data(), static_cast<std::size_t>(got));
    }
  }
  void ReadAll() {
    ReadUntil([](const std::string&) { return false; });
  }

  void Signal(int signal) const { ::kill(pid_, signal); }

  // The status waitpid gives once the run has ended.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

  [[nodiscard]] const std::string& Out() const { return out_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool waited_ = false;
  std::string out_;
};

}  // namespace stampwise::testing
