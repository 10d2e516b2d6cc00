/*
 * Tells whether a step, run in a forked copy of this process, was cut off by SIGKILL rather than
 * ending in another way.
 */
#ifndef _WIN32
#include "support/killed_child.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace stampwise::testing
#endif
