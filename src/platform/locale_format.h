#pragma once
// The user's regional date and time formats as they stand when the program starts.
#include <string>

#include "platform/calendar.h"

namespace stampwise::platform {

// "ddddd t": short date, one space, short time.
std::u16string FormatShortDateTime(TDateTime value);
// "ddddd tt": short date, one space, long time (with the seconds).
std::u16string FormatShortDateLongTime(TDateTime value);

}  // namespace stampwise::platform
