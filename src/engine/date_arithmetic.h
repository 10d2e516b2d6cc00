#pragma once
// Date arithmetic of the change computation: composing, masking, offsetting, limiting, drawing.
#include <cstdint>
#include <stdexcept>

#include "platform/calendar.h"

namespace stampwise {

class RandomSource;

// A year, month and day that are no calendar date (or lie outside years 1 to 9999); ends a run.
class EDateConversion : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which parts of a source value MaskDateTime takes over.
struct DateTimeMask {
  bool day = true;
  bool month = true;
  bool year = true;
  bool hour = true;
  bool minute = true;
  bool second = true;
};

// The calendar day of date with the hours, minutes and seconds of time; milliseconds 0.
TDateTime CombineDateTime(TDateTime date, TDateTime time);

// The stamp with the masked parts of source taken over (date parts only with use_date, time parts
// only with use_time); milliseconds 0. Throws EDateConversion when the parts make no date.
TDateTime MaskDateTime(TDateTime stamp, TDateTime source, bool use_date, bool use_time,
                       const DateTimeMask& mask);

// The value without its milliseconds.
TDateTime DropMilliseconds(TDateTime value);

// Seconds, minutes, hours and days as exact lengths, then months, then years as 12 months; a month
// step keeps the day or falls back to the last day of a shorter month. Throws EDateConversion when
// the result leaves years 1 to 9999.
TDateTime OffsetDateTime(TDateTime stamp, std::int32_t day, std::int32_t month, std::int32_t year,
                         std::int32_t hour, std::int32_t minute, std::int32_t second);

// The stamp when it lies within [lower, upper]; otherwise the crossed bound when its force flag is
// set, else the stamp.
TDateTime LimitDateTime(TDateTime stamp, TDateTime lower, TDateTime upper, bool force_lower,
                        bool force_upper);

// lower plus a whole number of seconds drawn uniformly below the whole seconds between the two
// values (lower itself when they lie less than a second apart); never before lower.
TDateTime RandomDateTime(TDateTime lower, TDateTime upper, RandomSource& random);

}  // namespace stampwise
