/*
 * Converts file times to local calendar fields and back, going through UTC system time in both
 * directions. Windows applies the time-zone rules; a null zone argument means the zone now set on
 * the machine. A value Windows rejects at either step gives no result.
 */
#include "platform/time_zone.h"

#include <windows.h>

namespace stampwise::platform {

namespace {

// Splits the 64-bit count into the two halves that Win32 expects; LocalToFileTime joins them again
// with the opposite shift.
FILETIME ToFiletime(FileTime time) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(time & 0xFFFFFFFFu);
  result.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return result;
}

}  // namespace

std::optional<CalendarTime> FileTimeToLocal(FileTime time) {
  const FILETIME file_time = ToFiletime(time);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  // The time-zone rule of the stamp's own date applies, not the offset in force today.
  if (!FileTimeToSystemTime(&file_time, &utc)) return std::nullopt;
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return std::nullopt;
  return CalendarTime{local.wYear,   local.wMonth,  local.wDay,         local.wHour,
                      local.wMinute, local.wSecond, local.wMilliseconds};
}

std::optional<FileTime> LocalToFileTime(const CalendarTime& local) {
  // Starts from zero and is filled down to the second, so the result falls on a whole second. The
  // day of the week also stays zero, as the conversion does not use it.
  SYSTEMTIME local_time{};
  local_time.wYear = static_cast<WORD>(local.year);
  local_time.wMonth = static_cast<WORD>(local.month);
  local_time.wDay = static_cast<WORD>(local.day);
  local_time.wHour = static_cast<WORD>(local.hour);
  local_time.wMinute = static_cast<WORD>(local.minute);
  local_time.wSecond = static_cast<WORD>(local.second);
  SYSTEMTIME utc{};
  FILETIME file_time{};
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local_time, &utc)) return std::nullopt;
  if (!SystemTimeToFileTime(&utc, &file_time)) return std::nullopt;
  return (static_cast<FileTime>(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
}

}  // namespace stampwise::platform
