#pragma once
// A step run in a forked child that ends by SIGKILL in the middle of it, as a killed run does
// (POSIX).
#include <functional>

namespace stampwise::testing {

// True when the child ended by SIGKILL.
bool KilledDuring(const std::function<void()>& step);

// Ends this process the hard way: no destructor, no flush.
void KillThisProcess();

}  // namespace stampwise::testing
