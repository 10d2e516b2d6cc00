/*
 * Pins down the arithmetic on TDateTime values: joining a day with a clock, masked copying,
 * cutting milliseconds, offsets, limits and random draws. The tests turn literal text into values
 * with At and compare results as text or as milliseconds. A day that the month lacks is handled in
 * two ways: masking raises EDateConversion, while offsets by months or years fall back to the
 * month's last day.
 */
#include "engine/date_arithmetic.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/random_source.h"
#include "stamp_text.h"

namespace stampwise {
namespace {

using testing::At;
using testing::Text;

// The fields run day, month, year, hour, minute, second, and an empty initialiser lets all of them
// through.
constexpr DateTimeMask kAll{};
constexpr DateTimeMask kNone{false, false, false, false, false, false};
constexpr DateTimeMask kMonthOnly{false, true, false, false, false, false};
constexpr DateTimeMask kYearOnly{false, false, true, false, false, false};
constexpr DateTimeMask kDayOnly{true, false, false, false, false, false};
constexpr DateTimeMask kHourOnly{false, false, false, true, false, false};

// Milliseconds of both inputs are dropped: the .500 and .999 of the first row leave 10:11:12
// exactly. The 1850 row covers dates before 1899-12-30, where TDateTime has its day zero.
TEST(CombineDateTime, TakesTheDayOfOneAndTheClockOfTheOther) {
  struct Case {
    const char* date;
    const char* time;
    const char* expected;
  } cases[] = {
      {"2021-02-15 08:30:00.500", "1999-01-01 10:11:12.999", "2021-02-15 10:11:12"},
      {"2024-02-29 23:59:59", "2000-01-01 00:00:00", "2024-02-29 00:00:00"},
      {"1850-06-01 03:00:00", "1980-01-01 12:00:00", "1850-06-01 12:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(CombineDateTime(At(c.date), At(c.time))), Text(At(c.expected))) << c.date;
  }
}

// The flags pick day or clock, the mask picks parts within them, and the rest stays from the
// stamp. Day 29 put into 2024-02-10 gives 2024-02-29, valid because the parts are judged together
// in the stamp's leap year, not in the source's 2023. The milliseconds go even when no part is
// taken.
TEST(MaskDateTime, TakesTheMaskedPartsOfTheSource) {
  struct Case {
    const char* stamp;
    const char* source;
    bool use_date;
    bool use_time;
    DateTimeMask mask;
    const char* expected;
  } cases[] = {
      {"2021-01-31 10:00:00", "2021-02-15 08:30:00", true, false, kAll, "2021-02-15 10:00:00"},
      {"2021-01-31 10:00:00", "2021-02-15 08:30:00", false, true, kAll, "2021-01-31 08:30:00"},
      {"2021-01-31 10:00:00", "2021-02-15 08:30:00", true, true, kAll, "2021-02-15 08:30:00"},
      {"2021-01-31 10:00:00", "2021-02-15 08:30:00", false, true, kHourOnly, "2021-01-31 08:00:00"},
      {"2024-02-10 10:00:00", "2023-01-29 00:00:00", true, true, kDayOnly, "2024-02-29 10:00:00"},
      {"2021-01-31 10:00:00.750", "2030-05-05 05:05:05", true, true, kNone, "2021-01-31 10:00:00"},
      {"2021-01-31 10:00:00.750", "2030-05-05 05:05:05", false, false, kAll, "2021-01-31 10:00:00"},
      {"2021-01-31 10:00:00", "2022-06-30 11:00:00", true, false, kYearOnly, "2022-01-31 10:00:00"},
      {"1850-06-01 03:00:00", "1700-01-01 18:00:00", false, true, kAll, "1850-06-01 18:00:00"},
  };
  for (const Case& c : cases) {
    const TDateTime result =
        MaskDateTime(At(c.stamp), At(c.source), c.use_date, c.use_time, c.mask);
    EXPECT_EQ(Text(result), Text(At(c.expected))) << c.stamp << " <- " << c.source;
  }
}

TEST(MaskDateTime, RaisesForPartsThatMakeNoDate) {
  struct Case {
    const char* stamp;
    const char* source;
    DateTimeMask mask;
  } cases[] = {
      {"2021-01-31 10:00:00", "2021-02-15 08:30:00", kMonthOnly},  // 2021-02-31
      {"2020-02-29 10:00:00", "2021-07-01 00:00:00", kYearOnly},   // 2021-02-29
      {"2021-04-10 10:00:00", "2021-01-31 00:00:00", kDayOnly},    // 2021-04-31
  };
  for (const Case& c : cases) {
    EXPECT_THROW(MaskDateTime(At(c.stamp), At(c.source), true, true, c.mask), EDateConversion)
        << c.stamp << " <- " << c.source;
  }
  try {
    // The message names the date as put together: year 2021 and day 31 of the stamp with month 02
    // of the source.
    MaskDateTime(At("2021-01-31 10:00:00"), At("2021-02-15 00:00:00"), true, false, kMonthOnly);
  } catch (const EDateConversion& error) {
    EXPECT_STREQ(error.what(), "2021-02-31 is not a valid date");
  }
}

TEST(DropMilliseconds, CutsToTheWholeSecondOnBothSidesOf1899) {
  EXPECT_EQ(Text(DropMilliseconds(At("2021-01-31 10:00:00.999"))), "2021-01-31 10:00:00.000");
  // Before 1899 the cut must still go back in time, so 12:00:00.700 ends at 12:00:00 and not at
  // 12:00:01.
  EXPECT_EQ(Text(DropMilliseconds(At("1850-06-01 12:00:00.700"))), "1850-06-01 12:00:00.000");
  EXPECT_EQ(Text(DropMilliseconds(At("1899-12-30 00:00:00"))), "1899-12-30 00:00:00.000");
}

// A day that the target month lacks becomes its last. So 2019-01-31 plus a month and a year goes
// to 2019-02-28 and then 2020-02-28; years first would end on 2020-02-29. Counts may exceed their
// unit: 25 hours, minus 61 minutes and 3600 seconds add up to 24 hours 59 minutes. Milliseconds
// are kept.
TEST(OffsetDateTime, AddsLengthsThenMonthsThenYears) {
  struct Case {
    const char* stamp;
    std::int32_t day, month, year, hour, minute, second;
    const char* expected;
  } cases[] = {
      {"2021-01-31 10:00:00", 0, 1, 0, 0, 0, 0, "2021-02-28 10:00:00"},
      {"2021-01-31 10:00:00", 1, 1, 0, 0, 0, 0, "2021-03-01 10:00:00"},
      {"2020-02-29 10:00:00", 0, 0, -1, 0, 0, 0, "2019-02-28 10:00:00"},
      {"2020-01-31 10:00:00", 0, 1, 0, 0, 0, 0, "2020-02-29 10:00:00"},
      {"2019-01-31 10:00:00", 0, 1, 1, 0, 0, 0, "2020-02-28 10:00:00"},  // two steps, not 13 months
      {"2021-03-31 10:00:00", 0, -1, 0, 0, 0, 0, "2021-02-28 10:00:00"},
      {"2021-12-15 10:00:00", 0, 13, 0, 0, 0, 0, "2023-01-15 10:00:00"},
      {"2021-01-15 10:00:00", 0, -13, 0, 0, 0, 0, "2019-12-15 10:00:00"},
      {"2021-12-31 23:59:59", 0, 0, 0, 0, 0, 1, "2022-01-01 00:00:00"},
      {"2021-03-01 00:30:00", 0, 0, 0, -1, 0, 0, "2021-02-28 23:30:00"},
      {"2021-01-01 10:00:00.250", 0, 0, 0, 0, 1, 0, "2021-01-01 10:01:00.250"},
      {"2021-01-01 10:00:00", -365, 0, 0, 25, -61, 3600, "2020-01-03 10:59:00"},
      {"1899-12-29 06:00:00", 0, 0, 0, 12, 0, 0, "1899-12-29 18:00:00"},
      {"1899-12-29 18:00:00", 0, 0, 0, 12, 0, 0, "1899-12-30 06:00:00"},
      {"1900-02-28 12:00:00", 1, 0, 0, 0, 0, 0, "1900-03-01 12:00:00"},
      {"2021-06-15 10:00:00", 0, 0, 0, 0, 0, 0, "2021-06-15 10:00:00"},
  };
  for (const Case& c : cases) {
    const TDateTime result =
        OffsetDateTime(At(c.stamp), c.day, c.month, c.year, c.hour, c.minute, c.second);
    EXPECT_EQ(Text(result), Text(At(c.expected))) << c.stamp;
  }
}

TEST(OffsetDateTime, RaisesWhenTheResultLeavesTheCalendar) {
  EXPECT_THROW(OffsetDateTime(At("9999-12-01 00:00:00"), 0, 1, 0, 0, 0, 0), EDateConversion);
  EXPECT_THROW(OffsetDateTime(At("0001-01-15 00:00:00"), 0, -1, 0, 0, 0, 0), EDateConversion);
  EXPECT_THROW(OffsetDateTime(At("9999-12-31 23:00:00"), 0, 0, 0, 2, 0, 0), EDateConversion);
  EXPECT_THROW(OffsetDateTime(At("2021-01-01 00:00:00"), 0, 0, 8000, 0, 0, 0), EDateConversion);
  // Stops at 23:59:59 on the last day of year 9999, so it is still in the calendar, while the two
  // hours added above cross midnight into year 10000.
  EXPECT_NO_THROW(OffsetDateTime(At("9999-12-31 23:00:00"), 0, 0, 0, 0, 59, 59));
}

// Both ends belong to the range, and an end that is not forced has no effect: 2019-12-31 23:59:59
// stays when only the upper end is forced, but moves to 2020-01-01 00:00:00 when the lower one is.
TEST(LimitDateTime, HoldsTheStampOnlyWhereForced) {
  const TDateTime lower = At("2020-01-01 00:00:00");
  const TDateTime upper = At("2020-12-31 12:00:00");
  struct Case {
    const char* stamp;
    bool force_lower, force_upper;
    const char* expected;
  } cases[] = {
      {"2020-06-01 00:00:00", true, true, "2020-06-01 00:00:00"},
      {"2020-01-01 00:00:00", false, false, "2020-01-01 00:00:00"},
      {"2020-12-31 12:00:00", true, true, "2020-12-31 12:00:00"},
      {"2019-12-31 23:59:59", false, true, "2019-12-31 23:59:59"},
      {"2019-12-31 23:59:59", true, false, "2020-01-01 00:00:00"},
      {"2020-12-31 12:00:01", true, false, "2020-12-31 12:00:01"},
      {"2020-12-31 12:00:01", false, true, "2020-12-31 12:00:00"},
  };
  for (const Case& c : cases) {
    const TDateTime result = LimitDateTime(At(c.stamp), lower, upper, c.force_lower, c.force_upper);
    EXPECT_EQ(Text(result), Text(At(c.expected))) << c.stamp;
  }
}

TEST(RandomDateTime, DrawsWholeSecondsFromTheLowerValue) {
  RandomSource random(7);
  const TDateTime lower = At("2021-01-01 10:00:00.500");
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i)
    seen.insert(Text(RandomDateTime(lower, At("2021-01-01 10:00:10"), random)));
  // 9.5 seconds apart: nine whole seconds, so nine values, each keeping the lower milliseconds.
  EXPECT_EQ(seen.size(), 9u);
  // Text of fixed width sorts in time order, so the set's first and last entries are the earliest
  // and latest draws, zero and eight seconds above the lower value.
  EXPECT_EQ(*seen.begin(), "2021-01-01 10:00:00.500");
  EXPECT_EQ(*seen.rbegin(), "2021-01-01 10:00:08.500");
}

// The distance is taken without its sign and counted up from the first argument, so bounds five
// seconds apart in reverse give 10:00:00 to 10:00:04. Less than a second apart, the first argument
// comes back. The row from 1601 to 9999 spans more seconds than 32 bits can hold.
TEST(RandomDateTime, KeepsItsBoundsInEveryOrder) {
  RandomSource random(11);
  struct Case {
    const char* lower;
    const char* upper;
    const char* first;  // the range the result must lie in, both ends included
    const char* last;
  } cases[] = {
      {"2021-01-01 10:00:00", "2021-01-01 10:00:00", "2021-01-01 10:00:00", "2021-01-01 10:00:00"},
      {"2021-01-01 10:00:00", "2021-01-01 10:00:00.900", "2021-01-01 10:00:00",
       "2021-01-01 10:00:00"},
      {"2021-01-01 10:00:00", "2021-01-01 09:59:55", "2021-01-01 10:00:00", "2021-01-01 10:00:04"},
      {"1601-01-01 00:00:00", "9999-12-31 23:59:00", "1601-01-01 00:00:00", "9999-12-31 23:58:59"},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 200; ++i) {
      const std::int64_t result = ToMilliseconds(RandomDateTime(At(c.lower), At(c.upper), random));
      EXPECT_GE(result, ToMilliseconds(At(c.first))) << c.lower << " .. " << c.upper;
      EXPECT_LE(result, ToMilliseconds(At(c.last))) << c.lower << " .. " << c.upper;
    }
  }
}

}  // namespace
}  // namespace stampwise
