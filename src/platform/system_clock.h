#pragma once
// The backend's reading of the local clock, behind the replaceable clock of clock.h.
#include "platform/calendar.h"

namespace stampwise::platform {

TDateTime SystemLocalNow();

}  // namespace stampwise::platform
