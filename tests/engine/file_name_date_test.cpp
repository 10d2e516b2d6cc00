/*
 * Checks how a date, with a time where there is one, is read from a file name: by the caller's
 * pattern if one is passed and fits, and otherwise by the built-in layouts. Describe turns each
 * optional result into text, so a table row is a plain comparison of two strings. The later tests
 * turn to the pattern class itself, its copies and its refusals, and then to WithTimeOf, which
 * joins the date of a name to the clock of a stamp.
 */
#include "engine/file_name_date.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/name_date_pattern.h"
#include "platform/text.h"
#include "stamp_text.h"

namespace stampwise {
namespace {

using testing::At;
using testing::Text;

constexpr const char* kNone = "none";

// "2021-07-04", "2021-07-04 09:15:00", "2021-07-04 09:15:00.123 UTC" or "none".
std::string Describe(const std::optional<FileNameDate>& date) {
  if (!date) return kNone;
  char text[64];
  // The length returned is where the next part goes: "2021-07-04" gives 10, so the time is written
  // from text + 10, over the terminating NUL.
  int length =
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
  if (date->time) {
    length += std::snprintf(text + length, sizeof text - length, " %02d:%02d:%02d",
                            date->time->hour, date->time->minute, date->time->second);
    // Milliseconds are optional apart from the time, so a name that spells out 000 prints ".000"
    // and one without them prints nothing.
    if (date->time->millisecond) {
      length +=
          std::snprintf(text + length, sizeof text - length, ".%03d", *date->time->millisecond);
    }
  }
  // The mark is added even to a bare date, so a utc flag wrongly set on one shows up as a
  // mismatch.
  return std::string(text) + (date->utc ? " UTC" : "");
}

// No pattern is passed, so the layouts work alone. Letters may touch the eight digits
// (scan20210704) but a further digit may not (IMG_202107041), and the same digits are UTC behind
// PXL_ but not behind IMG_.
TEST(DateFromFileName, ReadsTheCommonLayoutsAndNothingElse) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"IMG_20210704_091500.jpg", "2021-07-04 09:15:00"},
      {"VID_20210704_091500.mp4", "2021-07-04 09:15:00"},
      {"PXL_20210704_091500123.jpg", "2021-07-04 09:15:00.123 UTC"},
      {"PXL_20210704_091500123.MP.jpg", "2021-07-04 09:15:00.123 UTC"},
      {"IMG_20210704_091500123.jpg", "2021-07-04 09:15:00.123"},
      {"IMG-20210704-WA0001.jpg", "2021-07-04"},
      {"Screenshot_2021-07-04-09-15-00.png", "2021-07-04 09:15:00"},
      {"Screenshot_20210704-091500.png", "2021-07-04 09:15:00"},
      {"2021-07-04 09.15.00.jpg", "2021-07-04 09:15:00"},
      {"2021-07-04 09-15-00.mkv", "2021-07-04 09:15:00"},
      {"signal-2021-07-04-091500.jpg", "2021-07-04 09:15:00"},
      {"2021-07-04 Holiday", "2021-07-04"},
      {"20210704_091500_1.jpg", "2021-07-04 09:15:00"},
      {"scan20210704.pdf", "2021-07-04"},
      // The most specific layout wins over an earlier, plainer date.
      {"Trip 2021-07-01 IMG_20210704_091500.jpg", "2021-07-04 09:15:00"},
      // The edges of the years and of the calendar.
      {"IMG_19800101_000000.jpg", "1980-01-01 00:00:00"},
      {"IMG_20991231_235959.jpg", "2099-12-31 23:59:59"},
      {"IMG_20000229_120000.jpg", "2000-02-29 12:00:00"},
      {"IMG_20240229.jpg", "2024-02-29"},
      {"IMG_19791231_235959.jpg", kNone},
      {"IMG_21000101_000000.jpg", kNone},
      {"IMG_20210229_120000.jpg", kNone},
      {"IMG_20210431.jpg", kNone},
      {"20211399_120000.jpg", kNone},
      // A time that is no time spoils the name rather than leaving a bare date.
      {"IMG_20210704_240000.jpg", kNone},
      {"IMG_20210704_096000.jpg", kNone},
      {"IMG_20210704_091560.jpg", kNone},
      // Numbers that are no dates.
      {"IMG_1234.jpg", kNone},
      {"+49 170 1234567.jpg", kNone},
      {"0170-1234567.txt", kNone},
      {"123202107041234567.jpg", kNone},
      {"IMG_202107041.jpg", kNone},
      {"release-2021.07.04.tar.gz", kNone},
      {"python-3.10.12.tar.xz", kNone},
      {"setup-10.0.19041.1.exe", kNone},
      {"2021-7-4 Holiday", kNone},
      {"", kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(DateFromFileName(AsciiToU16(c.name))), c.expected) << c.name;
  }
}

// Letters match whatever their case, and a time may stop at the hour: *_YYYYMMDDhh.jpg reads
// 09:00:00 from a name ending in 09.JPG. In the row with two dates the first * takes "x", the date
// 20210704, the second * "y-20210705-z", and hhmm the 0915 at the end. 31.02.2021 fits its
// pattern's shape but is no day of the calendar.
TEST(DateFromFileName, UserPatternMatchesTheWholeNameBeforeTheLayouts) {
  struct Case {
    const char* pattern;
    const char* name;
    const char* expected;
  } cases[] = {
      {"DD.MM.YYYY*", "04.07.2021 Party.jpg", "2021-07-04"},
      {"DD.MM.YYYY hh_mm*", "04.07.2021 09_15.jpg", "2021-07-04 09:15:00"},
      {"*_YYYYMMDDhh.jpg", "dsc_x_2021070409.JPG", "2021-07-04 09:00:00"},
      {"MM-DD-YYYY hh-mm-ss.*", "07-04-2021 09-15-00.png", "2021-07-04 09:15:00"},
      {"*YYYY*MM*DD*", "a1999b12c31d", "1999-12-31"},
      // The middle run takes the first place it fits, the last one ties to the end.
      {"*-YYYYMMDD-*-hhmm", "x-20210704-y-20210705-z-0915", "2021-07-04 09:15:00"},
      // Years outside those of the layouts, as old scans carry.
      {"YYYY-MM-DD*", "1965-07-04 Wedding.jpg", "1965-07-04"},
      // Field letters inside a word are the word's; capitals beside a field leave it one.
      {"Summer YYYY-MM-DD*", "summer 2021-07-04 beach.jpg", "2021-07-04"},
      {"Session DD.MM.YYYY*", "Session 04.07.2021.wav", "2021-07-04"},
      {"YYYYMMDDThhmmss*", "20210704T091500.jpg", "2021-07-04 09:15:00"},
      // Where the pattern fails, the layouts still read the name.
      {"DD.MM.YYYY*", "IMG_20210704_091500.jpg", "2021-07-04 09:15:00"},
      {"DD.MM.YYYY*", "31.02.2021.jpg", kNone},
      {"DD.MM.YYYY", "04.07.2021.jpg", kNone},
      {"YYYYMMDD", "2021070", kNone},
  };
  for (const Case& c : cases) {
    // A refused pattern would throw out of the test here, so even the rows that expect "none" need
    // a well-formed one.
    const NameDatePattern pattern(AsciiToU16(c.pattern));
    EXPECT_EQ(Describe(DateFromFileName(AsciiToU16(c.name), &pattern)), c.expected)
        << c.pattern << " on " << c.name;
  }
  // A lone half of a pair (an undecodable byte) never matches half of a real character.
  const NameDatePattern lone_half(
      u"*\xDC80"
      u"DD.MM.YYYY");
  // U+1F480 is stored as the pair D83D DC80. Compared unit by unit, * would take D83D and the
  // pattern's DC80 the second half, and a date would come out.
  EXPECT_EQ(Describe(DateFromFileName(u"\U0001F480"
                                      u"04.07.2021",
                                      &lone_half)),
            kNone);
  // Here DC80 stands alone behind the x and may match. The name is written as two literals because
  // a \x escape runs on through every hex digit after it and would swallow the 04.
  EXPECT_EQ(Describe(DateFromFileName(u"x\xDC80"
                                      u"04.07.2021",
                                      &lone_half)),
            "2021-07-04");
}

TEST(NameDatePattern, ACopyMatchesAfterItsOriginalIsGone) {
  auto original = std::make_unique<NameDatePattern>(u"*DD.MM.YYYY*");
  const NameDatePattern copy = *original;
  // The copy has to own all it matches with: a pointer or view into the original would dangle from
  // here on.
  original.reset();
  EXPECT_EQ(Describe(copy.Match(u"scan 04.07.2021.tif")), "2021-07-04");
}

// Field letters depend on case: MM is the month and mm the minute, so yyyy does not count as a
// year. A smaller unit of time needs the next larger one. In "Hmm" the capital H leaves mm a
// field, which then lacks its hh.
TEST(NameDatePattern, RefusesAMalformedPatternWithTheReason) {
  struct Case {
    const char* pattern;
    const char* reason;
  } cases[] = {
      {"", "it has no YYYY"},
      {"*", "it has no YYYY"},
      {"yyyy-mm-dd", "it has no YYYY"},
      {"IMG_YYYYMM*", "it has no DD"},
      {"YYYY-MM-DD-YYYY", "YYYY stands twice"},
      {"YY-MM-DD", "\"YY\" is no field"},
      {"YYYY-MMM-DD", "\"MMM\" is no field"},
      {"YYYY-MM-DD mm", "mm needs hh"},
      {"YYYY-MM-DD hh ss", "ss needs mm"},
      {"Hmm YYYY-MM-DD", "mm needs hh"},
  };
  for (const Case& c : cases) {
    try {
      const NameDatePattern pattern(AsciiToU16(c.pattern));
      ADD_FAILURE() << c.pattern << " was taken";
    } catch (const EInvalidDatePattern& error) {
      // The message may say more than the reason, so the reason is searched for in it.
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << c.pattern << ": " << error.what();
      EXPECT_EQ(error.Pattern(), AsciiToU16(c.pattern));
    }
  }
  // A full date is not enough: 256 stars before YYYYMMDD, 264 characters in all, are refused as
  // well.
  EXPECT_THROW(NameDatePattern(std::u16string(256, u'*') + u"YYYYMMDD"), EInvalidDatePattern);
}

// The borrowed clock is cut to whole seconds, 17:45:30.250 becoming 17:45:30.000. A time from the
// name replaces the clock entirely, milliseconds included.
TEST(FileNameDate, TakesTheClockOfTheCurrentStampOnlyWhereTheNameHasNone) {
  struct Case {
    const char* name;
    const char* current;
    const char* expected;
  } cases[] = {
      {"IMG-20210704-WA0001.jpg", "2019-01-02 17:45:30.250", "2021-07-04 17:45:30.000"},
      {"IMG_20210704_091500.jpg", "2019-01-02 17:45:30", "2021-07-04 09:15:00.000"},
      {"PXL_20210704_091500123.jpg", "2019-01-02 17:45:30", "2021-07-04 09:15:00.123"},
  };
  for (const Case& c : cases) {
    const auto date = DateFromFileName(AsciiToU16(c.name));
    // This has to stop the test, as the empty optional would be dereferenced next.
    ASSERT_TRUE(date) << c.name;
    EXPECT_EQ(Text(date->WithTimeOf(At(c.current))), c.expected) << c.name;
  }
  // Stamps count days from 1899-12-30, so a day in 1850 is a negative number, where a time of day
  // is easily added in the wrong direction.
  const NameDatePattern old_scans(u"YYYY-MM-DD hh*");
  const auto before_1900 = DateFromFileName(u"1850-06-01 03h.jpg", &old_scans);
  ASSERT_TRUE(before_1900);
  EXPECT_EQ(Text(before_1900->WithTimeOf(At("2021-01-01 12:00:00"))), "1850-06-01 03:00:00.000");
}

}  // namespace
}  // namespace stampwise
