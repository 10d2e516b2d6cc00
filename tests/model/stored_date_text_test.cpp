// The store's text form of a date, as the settings listing and the console's change lines show
// it: every part zero-padded, the milliseconds left out, at the ends of the range too.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/stored_listing.h"
#include "platform/calendar.h"

namespace stampwise {
namespace {

TEST(StoredDateText, PadsEveryPartAndLeavesOutTheMilliseconds) {
  const struct {
    CalendarTime time;
    const char* text;
  } cases[] = {
      {{1, 1, 1, 0, 0, 0, 0}, "0001-01-01 00:00:00"},
      {{999, 2, 3, 4, 5, 6, 999}, "0999-02-03 04:05:06"},
      {{1899, 12, 30, 0, 0, 0, 0}, "1899-12-30 00:00:00"},
      {{1601, 1, 1, 12, 30, 59, 500}, "1601-01-01 12:30:59"},
      {{2010, 10, 10, 10, 10, 10, 0}, "2010-10-10 10:10:10"},
      {{9999, 12, 31, 23, 59, 59, 999}, "9999-12-31 23:59:59"},
  };
  for (const auto& c : cases) {
    const auto value = EncodeDateTime(c.time);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(StoredDateUtf8(*value), c.text);
    EXPECT_EQ(StoredDateText(*value), std::u16string(c.text, c.text + std::string(c.text).size()));
  }
}

// The parts written straight into place and the ones past their width (years before 1 and after
// 9999, as a day count far out decodes them) give the C library's text.
TEST(StoredDateText, WritesWhatPrintfWrites) {
  const TDateTime values[] = {
      0,         -1.25,     0.5,       -0.5,        1.0 / 86'400'000, 0.99999999,
      -693593,   -693594,   -693960,   -700000,     2'958'465,        2'958'465.999988426,
      2'958'466, 3'000'000, 3'652'059, 3'652'060.5, 45'000.123456,    -109'205.75,
      1e7,       -1e7,      4e8,       -4e8,
  };
  for (const TDateTime value : values) {
    const CalendarTime time = DecodeDateTime(value);
    char expected[96];
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    EXPECT_EQ(StoredDateUtf8(value), expected) << value;
  }
}

}  // namespace
}  // namespace stampwise
