/*
 * Turns dates into whole days and back by integer arithmetic, with the time of day held beside
 * them as milliseconds. EncodeDateTime checks its fields, counts the days with DaysFromCivil and
 * joins both parts in JoinValue; DecodeDateTime goes the other way through SplitValue and
 * CivilFromDays. The sign of a value belongs to its day: below zero the fraction still counts
 * forward in time but is subtracted, so day and time are handled apart.
 */
#include "platform/calendar.h"

#include <cmath>

namespace stampwise {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // January and February count with the year before, which puts a leap day at the end of the
  // counted year.
  y -= m <= 2 ? 1 : 0;
  // Rounds down for negative years too, where plain division would round towards zero: year -1
  // falls in era -1.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the year with 1 March as 0: 1 January gives (153 * 10 + 2) / 5 = 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days; 719468 moves day 0 from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing, so the era's last day stays in its last year: 146096
  // becomes 145999, and that / 365 gives 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

constexpr std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);
constexpr std::int64_t kDaysFromYearOne = kEpochDays - DaysFromCivil(1, 1, 1);

// The calendar day and the millisecond of that day that a day count stands for.
void SplitValue(TDateTime value, std::int64_t& day, std::int64_t& ms_of_day) {
  const double whole = std::trunc(value);
  day = static_cast<std::int64_t>(whole);
  ms_of_day = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
  // Rounding can fill the day: 0.9999999999 comes to 86,400,000 ms, which is midnight of the next
  // day.
  if (ms_of_day >= kMsPerDay) {
    ms_of_day -= kMsPerDay;
    ++day;
  }
}

TDateTime JoinValue(std::int64_t day, std::int64_t ms_of_day) {
  const double time = static_cast<double>(ms_of_day) / static_cast<double>(kMsPerDay);
  const double date = static_cast<double>(day);
  // Day -2 at 18:00 is -2 - 0.75 = -2.75.
  return day >= 0 ? date + time : date - time;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         millisecond >= 0 && millisecond < 1000;
}

std::optional<TDateTime> EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return static_cast<TDateTime>(DaysFromCivil(year, month, day) - kEpochDays);
}

std::optional<TDateTime> EncodeTime(int hour, int minute, int second, int millisecond) {
  if (!IsValidTime(hour, minute, second, millisecond)) return std::nullopt;
  const std::int64_t ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL + millisecond;
  return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

std::optional<TDateTime> EncodeDateTime(const CalendarTime& t) {
  if (!IsValidDate(t.year, t.month, t.day) ||
      !IsValidTime(t.hour, t.minute, t.second, t.millisecond)) {
    return std::nullopt;
  }
  const std::int64_t day = DaysFromCivil(t.year, t.month, t.day) - kEpochDays;
  const std::int64_t ms = ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.millisecond;
  return JoinValue(day, ms);
}

CalendarTime DecodeDateTime(TDateTime value) {
  std::int64_t day = 0;
  std::int64_t ms = 0;
  SplitValue(value, day, ms);
  CalendarTime t;
  CivilFromDays(day + kEpochDays, t.year, t.month, t.day);
  t.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.second = static_cast<int>(ms % 60);
  ms /= 60;
  t.minute = static_cast<int>(ms % 60);
  t.hour = static_cast<int>(ms / 60);
  return t;
}

TDateTime DatePart(TDateTime value) { return std::trunc(value); }

TDateTime TimePart(TDateTime value) { return std::fabs(value - std::trunc(value)); }

TDateTime CombineDayAndTime(TDateTime date, TDateTime time) {
  const double day = std::trunc(date);
  const double fraction = std::fabs(time - std::trunc(time));
  // Only date decides the sign, and whole days in time are dropped: -1 and 3.25 make -1.25.
  return day >= 0 ? day + fraction : day - fraction;
}

// Runs evenly through the epoch, unlike the day count, where 18:00 on day -1 (-1.75) is less than
// 06:00 (-1.25).
std::int64_t ToMilliseconds(TDateTime value) {
  std::int64_t day = 0;
  std::int64_t ms = 0;
  SplitValue(value, day, ms);
  return (day + kDaysFromYearOne) * kMsPerDay + ms;
}

TDateTime FromMilliseconds(std::int64_t milliseconds) {
  std::int64_t day = milliseconds / kMsPerDay;
  std::int64_t ms = milliseconds % kMsPerDay;
  // The remainder of a negative number is negative or zero: -1 ms becomes day -1 with 86,399,999
  // ms.
  if (ms < 0) {
    ms += kMsPerDay;
    --day;
  }
  return JoinValue(day - kDaysFromYearOne, ms);
}

}  // namespace stampwise
