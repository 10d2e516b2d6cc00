/*
 * Checks that date and time formats in strftime notation are reduced to a short form and rendered
 * as expected. Each table row is parsed by FormatOf and then rendered, without seconds in the
 * first test and with them in the second. No system locale is loaded, so the results do not depend
 * on what is installed.
 */
#include "platform/posix/short_date_format.h"

#include <gtest/gtest.h>

namespace stampwise::platform::posix {
namespace {

// The locale text only labels a failure; the formats and the AM and PM texts alone decide the
// result.
struct FormatCase {
  const char* locale;
  const char* date_format;
  const char* time_format;
  std::u16string am;
  std::u16string pm;
  CalendarTime time;
  std::u16string expected;
};

ShortDateTimeFormat FormatOf(const FormatCase& c) {
  return ParseShortDateTimeFormat(c.date_format, c.time_format, c.am, c.pm);
}

// The D_FMT, T_FMT, AM_STR and PM_STR that glibc's locales give.
TEST(ShortDateFormat, FollowsTheLocalesOrderSeparatorsAndClock) {
  // Evening and midnight probe the 12-hour clock: 21:05 becomes 09:05 PM, and 00:07 becomes 12:07
  // AM, not 00:07.
  const CalendarTime morning{2026, 12, 22, 10, 15, 42, 0};
  const CalendarTime evening{2026, 3, 5, 21, 5, 0, 0};
  const CalendarTime midnight{2026, 3, 5, 0, 7, 0, 0};
  // The year has four digits even for %y. The Hungarian spaces and the Japanese date characters
  // are reduced to one plain separator. Without AM and PM texts a 12-hour format switches to 24
  // hours, as 9:05 alone would be ambiguous.
  const FormatCase cases[] = {
      {"en_GB", "%d/%m/%y", "%T", u"am", u"pm", morning, u"22/12/2026 10:15"},
      {"en_US", "%m/%d/%Y", "%r", u"AM", u"PM", morning, u"12/22/2026 10:15 AM"},
      {"en_US", "%m/%d/%Y", "%r", u"AM", u"PM", evening, u"03/05/2026 09:05 PM"},
      {"en_US", "%m/%d/%Y", "%r", u"AM", u"PM", midnight, u"03/05/2026 12:07 AM"},
      {"de_DE", "%d.%m.%Y", "%T", u"", u"", evening, u"05.03.2026 21:05"},
      {"fi_FI", "%d.%m.%Y", "%H.%M.%S", u"", u"", morning, u"22.12.2026 10.15"},
      {"hu_HU", "%Y. %m. %d.", "%H:%M:%S", u"", u"", morning, u"2026.12.22 10:15"},
      {"ja_JP", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
       "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", u"\u5348\u524D", u"\u5348\u5F8C", morning,
       u"2026/12/22 10:15"},
      {"composite %D", "%D", "%R", u"", u"", morning, u"12/22/2026 10:15"},
      {"space padded day", "%e %m %Y", "%k:%M", u"", u"", evening, u"5 03 2026 21:05"},
      {"12-hour clock without AM/PM texts", "%d/%m/%Y", "%I:%M:%S %p", u"", u"", evening,
       u"05/03/2026 21:05"},
      {"meridiem first", "%Y/%m/%d", "%p %l:%M", u"AM", u"PM", evening, u"2026/03/05 PM 9:05"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(RenderShortDateTime(FormatOf(c), c.time), c.expected) << c.locale;
  }
}

// The long time of the summary's start and end lines: the seconds after the minutes, with the
// locale's own separator and clock.
TEST(ShortDateFormat, LongTimeAddsTheSeconds) {
  const CalendarTime morning{2026, 12, 22, 10, 15, 42, 0};
  const CalendarTime evening{2026, 3, 5, 21, 5, 7, 0};
  const FormatCase cases[] = {
      {"en_GB", "%d/%m/%y", "%T", u"am", u"pm", morning, u"22/12/2026 10:15:42"},
      {"en_US", "%m/%d/%Y", "%r", u"AM", u"PM", evening, u"03/05/2026 09:05:07 PM"},
      {"fi_FI", "%d.%m.%Y", "%H.%M.%S", u"", u"", morning, u"22.12.2026 10.15.42"},
      {"meridiem first", "%Y/%m/%d", "%p %l:%M", u"AM", u"PM", evening, u"2026/03/05 PM 9:05:07"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(RenderShortDateLongTime(FormatOf(c), c.time), c.expected) << c.locale;
  }
  // Seconds of zero are still written out, and the year 1601 is rendered like a later one.
  EXPECT_EQ(RenderShortDateLongTime(IsoShortFormat(), {1601, 1, 1, 0, 0, 0, 0}),
            u"1601-01-01 00:00:00");
}

TEST(ShortDateFormat, PortableLocaleGetsIsoForm) {
  EXPECT_EQ(RenderShortDateTime(IsoShortFormat(), {1601, 1, 1, 0, 0, 0, 0}), u"1601-01-01 00:00");
  // Seconds are cut off, not rounded: 9:05:59 stays 09:05.
  EXPECT_EQ(RenderShortDateTime(IsoShortFormat(), {2026, 12, 22, 9, 5, 59, 999}),
            u"2026-12-22 09:05");
}

TEST(ShortDateFormat, IncompleteDateFormatKeepsAFullDate) {
  // This format has neither a year nor a numeric month, so the date falls back to year, month, day
  // with slashes, while the time still follows its own format.
  const ShortDateTimeFormat format = ParseShortDateTimeFormat("%a %b %e", "%H:%M", u"", u"");
  EXPECT_EQ(RenderShortDateTime(format, {2026, 12, 22, 9, 5, 0, 0}), u"2026/12/22 09:05");
}

}  // namespace
}  // namespace stampwise::platform::posix
