/*
 * Runs test code in a forked child and reads the outcome from how that child ended. KilledDuring
 * looks for death by SIGKILL, while RunInChild turns the exit status into an optional answer, and
 * RunAsNobody builds on it by switching user inside the child first.
 */
#ifndef _WIN32
#include "support/child_process.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/temp_dir.h"

namespace stampwise::testing {

bool KilledDuring(const std::function<void()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    step();
    ::_exit(0);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
         WTERMSIG(status) == SIGKILL;
}

void KillThisProcess() { ::raise(SIGKILL); }

std::optional<bool> RunInChild(const std::function<bool()>& check) {
  constexpr int kCouldNotRun = 2;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  // The child leaves through _exit on both paths, so it never returns into the caller's code or
  // runs the parent's destructors.
  if (child == 0) {
    try {
      ::_exit(check() ? 0 : 1);
    } catch (...) {
      ::_exit(kCouldNotRun);
    }
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) == kCouldNotRun) {
    return std::nullopt;
  }
  // Status 0 gives true and 1 gives false; 2, a signal or a failed wait has already given nullopt.
  return WEXITSTATUS(status) == 0;
}

std::optional<bool> RunAsNobody(const std::function<bool()>& check) {
  if (::geteuid() != 0) return std::nullopt;
  // Nobody notes its steps in a state folder of its own, as every user does.
  const TempDir state;
  if (::chown(state.path().c_str(), kNobody, kNobody) != 0) return std::nullopt;
  return RunInChild([&] {
    // The group changes before the user, since a process that has given up root may no longer set
    // its group. A failure throws, which RunInChild reports as nullopt.
    if (::setenv("XDG_STATE_HOME", state.path().c_str(), 1) != 0 ||
        ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      throw std::runtime_error("cannot become nobody");
    }
    return check();
  });
}

}  // namespace stampwise::testing
#endif
