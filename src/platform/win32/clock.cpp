#include "platform/clock.h"

#include <windows.h>

#include <utility>

namespace stampwise::platform {

namespace {

std::function<TDateTime()>& TestClock() {
  static std::function<TDateTime()> clock;
  return clock;
}

}  // namespace

TDateTime LocalNow() {
  if (TestClock()) return TestClock()();
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return EncodeDateTime({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                         now.wMilliseconds})
      .value_or(0.0);
}

void SetClockForTesting(std::function<TDateTime()> clock) { TestClock() = std::move(clock); }

}  // namespace stampwise::platform
