#pragma once
// Display texts of the run log: a date and time, and an attribute mask.
#include <cstdint>
#include <string>

#include "platform/calendar.h"

namespace stampwise {

// The user's short date, one space, the user's short time.
std::u16string DateTimeText(TDateTime value);
// The user's short date, one space, the user's long time (with the seconds); for the start and
// end lines of the summary log.
std::u16string SummaryDateTimeText(TDateTime value);
// Six characters R H A S C I, each the letter when its bit is set, else "-".
std::u16string AttributeText(std::uint32_t attributes);

}  // namespace stampwise
