/*
 * Reads the local time to the millisecond and encodes it, with 0.0 when the encoding yields
 * nothing.
 */
#include "platform/system_clock.h"

#include <windows.h>

namespace stampwise::platform {

TDateTime SystemLocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return EncodeDateTime({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                         now.wMilliseconds})
      .value_or(0.0);
}

}  // namespace stampwise::platform
