#pragma once
// Conversions between file times (UTC) and local day counts, by the rules of the stamp's own date.
#include <optional>

#include "platform/calendar.h"
#include "platform/file_system.h"

namespace stampwise {

// Local date and time of a file time, milliseconds included; nullopt when it cannot be converted.
std::optional<TDateTime> UTCToLocalDT(platform::FileTime time);
// Local date and time of a UTC day count; nullopt before 1601 or when it cannot be converted.
std::optional<TDateTime> UTCDayCountToLocalDT(TDateTime utc);
// File time of a local date and time, cut to the whole second; nullopt when it cannot be converted.
std::optional<platform::FileTime> LocalDTToUTC(TDateTime local);

}  // namespace stampwise
