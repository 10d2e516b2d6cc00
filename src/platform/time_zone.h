#pragma once
// Conversion between file times (UTC) and local calendar times, by the rules in force on the
// stamp's own date.
#include <optional>

#include "platform/calendar.h"
#include "platform/file_system.h"

namespace stampwise::platform {

std::optional<CalendarTime> FileTimeToLocal(FileTime time);
// Milliseconds of the calendar time are ignored.
std::optional<FileTime> LocalToFileTime(const CalendarTime& local);

}  // namespace stampwise::platform
