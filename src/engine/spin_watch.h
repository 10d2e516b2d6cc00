#pragma once
// Watching a flag another thread sets, for a short while, instead of sleeping on it: on a local
// disk the flag comes within microseconds, and a sleep costs the thread that wakes the sleeper
// longer than that.
#include <chrono>

namespace stampwise {

// Whether ready() turned true within about watch; the clock is read only every few checks.
template <typename Ready>
[[nodiscard]] bool WatchFor(std::chrono::nanoseconds watch, Ready&& ready) {
  constexpr int kChecksPerClockRead = 64;
  const auto until = std::chrono::steady_clock::now() + watch;
  for (;;) {
    for (int i = 0; i < kChecksPerClockRead; ++i) {
      if (ready()) return true;
    }
    if (std::chrono::steady_clock::now() > until) return false;
  }
}

}  // namespace stampwise
