/*
 * LocalNow asks the function set for tests when there is one, else the system; it is kept in a
 * static made on first use.
 */
#include "platform/clock.h"

#include <utility>

#include "platform/system_clock.h"

namespace stampwise::platform {

namespace {

std::function<TDateTime()>& TestClock() {
  static std::function<TDateTime()> clock;
  return clock;
}

}  // namespace

TDateTime LocalNow() { return TestClock() ? TestClock()() : SystemLocalNow(); }

void SetClockForTesting(std::function<TDateTime()> clock) { TestClock() = std::move(clock); }

}  // namespace stampwise::platform
