// ISO 8601 date texts: read with their form, written again in that form at the same length.
#include "photo/iso_date_text.h"

#include <gtest/gtest.h>

namespace stampwise {
namespace {

// A text, the zone of the new moment, and the text expected when that moment is written in the
// form of the first.
struct RoundTrip {
  const char* text;
  int utc_offset;  // of the new moment's wall time
  const char* written;
};

// The new moment is 2021-07-04 09:15:00.005 wall time, utc_offset minutes ahead of UTC.
const RoundTrip kRoundTrips[] = {
    {"2019-01-02T03:04:05+0100", 120, "2021-07-04T09:15:00+0200"},
    {"2019-01-02T03:04:05-05:00", -240, "2021-07-04T09:15:00-04:00"},
    {"2019-01-02T03:04:05Z", 120, "2021-07-04T07:15:00Z"},
    {"2019-01-02T03:04:05", 120, "2021-07-04T09:15:00"},
    {"2019-01-02 03:04:05+01", 60, "2021-07-04 09:15:00+01"},
    {"2019-01-02T03:04:05.1234567Z", 0, "2021-07-04T09:15:00.0050000Z"},
    {"2019-01-02T03:04:05.12+0000", 330, "2021-07-04T09:15:00.00+0530"},
    {"2019-01-02T03:04", 0, "2021-07-04T09:15"},
    {"2019-01-02", 0, "2021-07-04"},
    {"2019", 0, "2021"},
    // A day that begins later in UTC.
    {"2019-01-02T23:30:00Z", -120, "2021-07-04T11:15:00Z"},
};

TEST(IsoDateText, WrittenAgainInItsOwnFormAtItsOwnLength) {
  // The 5 ms show what each form does with a fraction: seven digits give 0050000, two digits cut
  // it to 00, and a form without a fraction drops it.
  const TDateTime moment = *EncodeDateTime({2021, 7, 4, 9, 15, 0, 5});
  for (const RoundTrip& trip : kRoundTrips) {
    SCOPED_TRACE(trip.text);
    const auto parsed = ParseIsoDateText(trip.text);
    ASSERT_TRUE(parsed);
    // A form ending in Z is converted to UTC, so 09:15 at offset 120 becomes 07:15; a form with an
    // offset keeps the wall time and takes the new offset.
    const auto written = FormatIsoDateText(parsed->Form, moment, trip.utc_offset);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, trip.written);
    // Holds the table to the rule as well: a row whose two texts differ in length fails here.
    EXPECT_EQ(written->size(), std::string_view(trip.text).size());
  }
}

TEST(IsoDateText, ReadsTheWallTimeAndTheZone) {
  const auto parsed = ParseIsoDateText("2021-07-04T09:15:00.25-0230");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Wall, (CalendarTime{2021, 7, 4, 9, 15, 0, 250}));
  // The sign applies to hours and minutes alike: -(2 * 60 + 30).
  EXPECT_EQ(parsed->UtcOffsetMinutes, -150);
  EXPECT_EQ(parsed->Form.Zone, TIsoZoneForm::Offset);
  // No zone and UTC are different results: an empty offset here, 0 for the Z below.
  EXPECT_FALSE(ParseIsoDateText("2021-07-04T09:15:00")->UtcOffsetMinutes);
  EXPECT_EQ(ParseIsoDateText("2021-07-04T09:15:00Z")->UtcOffsetMinutes, 0);
}

TEST(IsoDateText, RefusesWhatIsNoDate) {
  // Besides impossible dates and times, the list has texts cut short, a zone without a time, a
  // space before the zone, year 0, Exif's colons and trailing characters.
  for (const char* text :
       {"", "2021-", "2021-13-01", "2021-02-30", "2021-07-04T25:00:00", "2021-07-04T09:15:00+",
        "2021-07-04T09:15:00+2400", "2021-07-04T09:15:00 +0200", "2021-07-04T09:15:00.",
        "2021-07-04+0200", "0000-01-01", "2021:07:04 09:15:00", "2021-07-04T09:15:00Zjunk"}) {
    EXPECT_FALSE(ParseIsoDateText(text)) << text;
  }
}

TEST(IsoDateText, AFormThatCannotSayTheMomentRefuses) {
  const TDateTime moment = *EncodeDateTime({2021, 7, 4, 9, 15, 0, 0});
  const auto hours_only = ParseIsoDateText("2019-01-02T03:04:05+01");
  ASSERT_TRUE(hours_only);
  // 330 minutes are 5:30, and a zone written as +01 has no place for the 30 minutes. The next line
  // asks for 24 hours, which is out of range although it is a whole number of hours.
  EXPECT_FALSE(FormatIsoDateText(hours_only->Form, moment, 330));
  EXPECT_FALSE(FormatIsoDateText(hours_only->Form, moment, 24 * 60));
  const auto utc = ParseIsoDateText("2019-01-02T03:04:05Z");
  // 00:30 on the first day of year 1, less 60 minutes, falls into year 0, which these texts cannot
  // hold.
  EXPECT_FALSE(FormatIsoDateText(utc->Form, *EncodeDateTime({1, 1, 1, 0, 30, 0, 0}), 60));
}

}  // namespace
}  // namespace stampwise
