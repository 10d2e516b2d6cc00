/*
 * Checks the conversion between calendar dates and a day count held as a double, where day 0 is 30
 * December 1899. Encoding gives an optional that is empty for an impossible date or time, and
 * decoding goes the other way. Conversion to milliseconds gives values that can be ordered by
 * time.
 */
#include "platform/calendar.h"

#include <gtest/gtest.h>

namespace stampwise {
namespace {

TEST(Calendar, KnownDayCounts) {
  struct Case {
    int y, m, d;
    double days;
  } cases[] = {{1899, 12, 30, 0.0},       {1601, 1, 1, -109205.0}, {1980, 1, 1, 29221.0},
               {9999, 12, 31, 2958465.0}, {2000, 2, 29, 36585.0},  {1, 1, 1, -693593.0}};
  for (const auto& c : cases) {
    auto value = EncodeDate(c.y, c.m, c.d);
    ASSERT_TRUE(value) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(*value, c.days);
    const CalendarTime back = DecodeDateTime(c.days);
    EXPECT_EQ(back.year, c.y);
    EXPECT_EQ(back.month, c.m);
    EXPECT_EQ(back.day, c.d);
  }
}

TEST(Calendar, RejectsImpossibleDates) {
  EXPECT_FALSE(EncodeDate(2001, 2, 29));
  EXPECT_FALSE(EncodeDate(1900, 2, 29));
  EXPECT_TRUE(EncodeDate(2000, 2, 29));
  EXPECT_FALSE(EncodeDate(0, 1, 1));
  EXPECT_FALSE(EncodeDate(10000, 1, 1));
  EXPECT_FALSE(EncodeTime(24, 0, 0, 0));
}

TEST(Calendar, NegativeValuesKeepTheirTimeOfDay) {
  const CalendarTime t = DecodeDateTime(-1.25);
  // The whole part, -1, picks 29 December, and the fraction counts forward from that day's
  // midnight by its size, so -1.25 is 06:00.
  EXPECT_EQ(t, (CalendarTime{1899, 12, 29, 6, 0, 0, 0}));
  EXPECT_EQ(*EncodeDateTime(t), -1.25);
  EXPECT_EQ(CombineDayAndTime(-1.0, 0.25), -1.25);
  EXPECT_EQ(TimePart(-1.25), 0.25);
}

TEST(Calendar, MillisecondsRoundTripAndOrder) {
  const double latest = *EncodeDateTime({9999, 12, 31, 23, 59, 0, 0});
  EXPECT_NEAR(latest, 2958465.9993055556, 1e-9);
  for (double v : {-109205.0, -1.25, 0.0, 0.5, 45000.123456, latest}) {
    EXPECT_EQ(ToMilliseconds(FromMilliseconds(ToMilliseconds(v))), ToMilliseconds(v));
  }
  EXPECT_GT(ToMilliseconds(-1.75), ToMilliseconds(-1.25))
      << "18:00 is later than 06:00 of the same day";
  EXPECT_LT(ToMilliseconds(-1.25), ToMilliseconds(0.0));
  // The value is under a microsecond short of day 1, so the date moves from the 30th to the 31st.
  EXPECT_EQ(DecodeDateTime(0.99999999999).day, 31) << "rounds up into the next day";
}

}  // namespace
}  // namespace stampwise
