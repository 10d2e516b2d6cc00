#pragma once
// TDateTime: a day count since 1899-12-30; the fraction is the time of day. Local time throughout.
#include <cstdint>
#include <optional>

namespace stampwise {

using TDateTime = double;

struct CalendarTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  bool operator==(const CalendarTime&) const = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond);

// Years 1 to 9999; nullopt for an impossible date or time.
std::optional<TDateTime> EncodeDate(int year, int month, int day);
std::optional<TDateTime> EncodeTime(int hour, int minute, int second, int millisecond);
std::optional<TDateTime> EncodeDateTime(const CalendarTime& time);

// Rounds to the nearest millisecond. Values before 1899-12-30 keep their time of day positive,
// as the day count stores it: -1.25 is 1899-12-29 06:00.
CalendarTime DecodeDateTime(TDateTime value);

// Whole-day and time-of-day parts, with the sign rule of the day count.
TDateTime DatePart(TDateTime value);
TDateTime TimePart(TDateTime value);
TDateTime CombineDayAndTime(TDateTime date, TDateTime time);

// Milliseconds since 0001-01-01 00:00:00; comparisons "to the millisecond" go through this.
std::int64_t ToMilliseconds(TDateTime value);
TDateTime FromMilliseconds(std::int64_t milliseconds);

}  // namespace stampwise
