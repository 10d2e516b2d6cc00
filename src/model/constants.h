#pragma once
// Module constants: the start time and the bounds of a valid date.
#include "platform/calendar.h"

namespace stampwise {

inline constexpr TDateTime EarliestDate = -109205.0;         // 1601-01-01 00:00:00
inline constexpr TDateTime LatestDate = 2958465.9993055556;  // 9999-12-31 23:59:00
inline constexpr TDateTime DefaultMinDate = 29221.0;         // 1980-01-01 00:00:00

// The local date and time at module start-up; every default date of the records.
TDateTime StartTime();
inline TDateTime DefaultMaxDate() { return StartTime(); }

// Module start-up takes the clock once; tests set a fixed value.
void SetStartTime(TDateTime value);

}  // namespace stampwise
