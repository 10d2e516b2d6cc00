/*
 * Works on dates in two forms, decoded calendar fields and 64-bit counts of milliseconds, and
 * converts to and from TDateTime at the edges. Combining and masking replace fields and then
 * encode them again, which is where an impossible date is thrown out. Offsetting, limiting,
 * drawing and dropping milliseconds work on the counts, where lengths and comparisons are exact.
 * Month steps need both forms, so they decode, move the month and encode again. The state kept
 * between calls is the last valid moment and a small per-thread store of masked results.
 */
#include "engine/date_arithmetic.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/random_source.h"

namespace stampwise {

namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr std::int64_t kMsPerHour = 60 * kMsPerMinute;
constexpr std::int64_t kMsPerDay = 24 * kMsPerHour;

// ToMilliseconds counts from 0001-01-01 00:00:00.000; the calendar ends with 9999-12-31.
constexpr std::int64_t kFirstMs = 0;
std::int64_t LastMs() {
  // Computed on the first call and then kept. The dereference relies on this fixed date being a
  // valid one.
  static const std::int64_t last = ToMilliseconds(*EncodeDateTime({9999, 12, 31, 23, 59, 59, 999}));
  return last;
}

std::string DateText(int year, int month, int day) {
  // Three ints of at most 11 characters, two dashes and the terminator need 36 bytes, so even
  // absurd field values fit.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

TDateTime EncodeOrThrow(const CalendarTime& time) {
  const std::optional<TDateTime> value = EncodeDateTime(time);
  if (!value) {
    throw EDateConversion(DateText(time.year, time.month, time.day) + " is not a valid date");
  }
  return *value;
}

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  // Integer division truncates towards zero, so a negative value with a remainder needs one less:
  // -1500 by 1000 gives -1, corrected to -2. The divisor must be positive.
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

[[noreturn]] void ThrowOutsideCalendar() {
  throw EDateConversion("The offset leads to a date outside the years 0001 to 9999");
}

// One calendar step of whole months, keeping the time of day and, where it exists, the day.
std::int64_t AddMonths(std::int64_t ms, std::int64_t months) {
  if (months == 0) return ms;
  CalendarTime time = DecodeDateTime(FromMilliseconds(ms));
  // Months are counted from zero so that carrying over a year is plain division. January 2023 plus
  // 1 is 24277, which gives year 2023 and remainder 1, so February; minus 1 is 24275, which gives
  // 2022 and remainder 11, so December.
  const std::int64_t month_index = std::int64_t{time.year} * 12 + (time.month - 1) + months;
  const std::int64_t year = FloorDiv(month_index, 12);
  // Tested before the year is narrowed to int and before the length of its month is asked for.
  if (year < 1 || year > 9999) ThrowOutsideCalendar();
  time.year = static_cast<int>(year);
  time.month = static_cast<int>(month_index - year * 12) + 1;
  time.day = std::min(time.day, DaysInMonth(time.year, time.month));
  return ToMilliseconds(EncodeOrThrow(time));
}

}  // namespace

TDateTime CombineDateTime(TDateTime date, TDateTime time) {
  CalendarTime result = DecodeDateTime(date);
  const CalendarTime clock = DecodeDateTime(time);
  result.hour = clock.hour;
  result.minute = clock.minute;
  result.second = clock.second;
  result.millisecond = 0;
  return EncodeOrThrow(result);
}

TDateTime MaskDateTime(TDateTime stamp, TDateTime source, bool use_date, bool use_time,
                       const DateTimeMask& mask) {
  // A stamp that takes every part of the source is the source's whole second, whatever it was:
  // a run gives the same entered values to item after item, so the last few are kept (on each
  // thread). A source that cannot be encoded throws each time, and is never kept.
  const bool takes_all = use_date && use_time && mask.day && mask.month && mask.year && mask.hour &&
                         mask.minute && mask.second;
  struct Whole {
    bool kept = false;
    std::uint64_t source = 0;  // the bits, so that every value, NaN too, is only itself
    TDateTime result = 0;
  };
  thread_local std::array<Whole, 4> kept;
  thread_local std::size_t next = 0;
  const auto source_bits = std::bit_cast<std::uint64_t>(source);
  if (takes_all) {
    for (const Whole& whole : kept) {
      if (whole.kept && whole.source == source_bits) return whole.result;
    }
  }
  // The parts are mixed first and checked together at the end. Taking only the month of a February
  // date into January 31 makes February 31, which throws.
  CalendarTime result = DecodeDateTime(stamp);
  const CalendarTime from = DecodeDateTime(source);
  if (use_date) {
    if (mask.day) result.day = from.day;
    if (mask.month) result.month = from.month;
    if (mask.year) result.year = from.year;
  }
  if (use_time) {
    if (mask.hour) result.hour = from.hour;
    if (mask.minute) result.minute = from.minute;
    if (mask.second) result.second = from.second;
  }
  result.millisecond = 0;
  const TDateTime masked = EncodeOrThrow(result);
  if (takes_all) {
    // The four entries are overwritten in turn, oldest first.
    kept[next] = {true, source_bits, masked};
    next = (next + 1) % kept.size();
  }
  return masked;
}

TDateTime DropMilliseconds(TDateTime value) {
  const std::int64_t ms = ToMilliseconds(value);
  // Rounds towards the earlier second for negative counts too: -1 becomes -1000, not 0.
  return FromMilliseconds(FloorDiv(ms, kMsPerSecond) * kMsPerSecond);
}

TDateTime OffsetDateTime(TDateTime stamp, std::int32_t day, std::int32_t month, std::int32_t year,
                         std::int32_t hour, std::int32_t minute, std::int32_t second) {
  std::int64_t ms = ToMilliseconds(stamp);
  // The constants are 64-bit, so each product is too; even the largest 32-bit number of days stays
  // far below overflow.
  ms += second * kMsPerSecond;
  ms += minute * kMsPerMinute;
  ms += hour * kMsPerHour;
  ms += day * kMsPerDay;
  // The range is tested before the month steps, so days that leave the calendar throw even if a
  // negative year offset would lead back into it.
  if (ms < kFirstMs || ms > LastMs()) ThrowOutsideCalendar();
  // Two steps can differ from one: 2023-01-31 plus a month is 2023-02-28, and a year later
  // 2024-02-28, while 13 months at once would give 2024-02-29.
  ms = AddMonths(ms, month);
  ms = AddMonths(ms, std::int64_t{year} * 12);
  return FromMilliseconds(ms);
}

TDateTime LimitDateTime(TDateTime stamp, TDateTime lower, TDateTime upper, bool force_lower,
                        bool force_upper) {
  const std::int64_t value = ToMilliseconds(stamp);
  const std::int64_t low = ToMilliseconds(lower);
  const std::int64_t high = ToMilliseconds(upper);
  if (low <= value && value <= high) return stamp;
  if (value < low && force_lower) return lower;
  if (value > high && force_upper) return upper;
  return stamp;
}

TDateTime RandomDateTime(TDateTime lower, TDateTime upper, RandomSource& random) {
  const std::int64_t low = ToMilliseconds(lower);
  // Bounds 10.9 seconds apart count as 10 whole seconds. The absolute value keeps the count from
  // going negative when upper is before lower; the draw then still runs forward from lower.
  const std::int64_t whole_seconds = std::llabs(ToMilliseconds(upper) - low) / kMsPerSecond;
  return FromMilliseconds(low + random.NextBelow(whole_seconds) * kMsPerSecond);
}

}  // namespace stampwise
