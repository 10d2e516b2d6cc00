#pragma once
// The local clock; tests replace it to fix the start time.
#include <functional>

#include "platform/calendar.h"

namespace stampwise::platform {

TDateTime LocalNow();

// Replaces the system clock (tests fix the start time with it); an empty function restores it.
void SetClockForTesting(std::function<TDateTime()> clock);

}  // namespace stampwise::platform
