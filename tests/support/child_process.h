#pragma once
// Code run in a forked child (POSIX): ended by SIGKILL in the middle of a step, as a killed run
// is, or run as another user.
#include <functional>
#include <optional>

namespace stampwise::testing {

// True when the child ended by SIGKILL.
bool KilledDuring(const std::function<void()>& step);

// Ends this process the hard way: no destructor, no flush.
void KillThisProcess();

// Runs check in a forked child, so that what it changes in the process stays there; its result
// comes back (nullopt when the child could not run it).
std::optional<bool> RunInChild(const std::function<bool()>& check);

// Runs check in a forked child under the user "nobody", with a state folder of its own; its
// result comes back. Nullopt when this process cannot change user (it does not run as root).
std::optional<bool> RunAsNobody(const std::function<bool()>& check);

inline constexpr unsigned kNobody = 65534;

}  // namespace stampwise::testing
