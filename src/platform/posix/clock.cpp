/*
 * Reads the real-time clock as local time with milliseconds, giving 0.0 when the time cannot be
 * converted.
 */
#include "platform/system_clock.h"

#include <time.h>

namespace stampwise::platform {

TDateTime SystemLocalNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (::localtime_r(&now.tv_sec, &local) == nullptr) return 0.0;
  // Nanoseconds are cut, not rounded: 999,999,999 gives 999 ms.
  return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1'000'000)})
      .value_or(0.0);
}

}  // namespace stampwise::platform
