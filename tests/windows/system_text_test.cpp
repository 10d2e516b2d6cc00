// Time zone, case and locale as Windows gives them; ctest runs this suite with TZ=Europe/Berlin
// and LC_ALL=C.UTF-8, which Wine turns into the zone and the user locale en-US.
#include <windows.h>

#include <gtest/gtest.h>

#include <string_view>

#include "platform/calendar.h"
#include "platform/case_mapping.h"
#include "platform/clock.h"
#include "platform/locale_format.h"
#include "platform/time_zone.h"

namespace stampwise::platform {
namespace {

// 100-ns units since 1601 of a UTC instant given in seconds since 1970.
constexpr FileTime FromUnix(std::int64_t seconds) {
  return static_cast<FileTime>((seconds + 11644473600LL) * 10'000'000LL);
}

// Wine takes the zone from TZ; Windows itself from the system settings.
class WindowsTimeZone : public ::testing::Test {
 protected:
  void SetUp() override {
    TIME_ZONE_INFORMATION zone{};
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID || zone.Bias != -60 ||
        zone.DaylightBias != -60) {
      GTEST_SKIP() << "needs Central European Time (TZ=Europe/Berlin under Wine)";
    }
  }
};

TEST_F(WindowsTimeZone, EachStampTakesTheRuleOfItsOwnDate) {
  const struct {
    std::int64_t unix_seconds;
    CalendarTime local;
  } cases[] = {
      {1295092800, {2011, 1, 15, 13, 0, 0, 0}},   // 2011-01-15 12:00 UTC, winter time
      {1310731200, {2011, 7, 15, 14, 0, 0, 0}},   // 2011-07-15 12:00 UTC, summer time
      {1301187599, {2011, 3, 27, 1, 59, 59, 0}},  // the second before the change
      {1301187600, {2011, 3, 27, 3, 0, 0, 0}},    // and the change itself
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileTimeToLocal(FromUnix(c.unix_seconds)), c.local) << c.unix_seconds;
    EXPECT_EQ(LocalToFileTime(c.local), FromUnix(c.unix_seconds)) << c.unix_seconds;
  }
}

TEST_F(WindowsTimeZone, MillisecondsGoToLocalAndAreDroppedBack) {
  const FileTime time = FromUnix(1295092800) + 1'230'000;
  EXPECT_EQ(FileTimeToLocal(time)->millisecond, 123);
  EXPECT_EQ(LocalToFileTime({2011, 1, 15, 13, 0, 0, 999}), FromUnix(1295092800));
}

TEST_F(WindowsTimeZone, RefusesWhatNoFileTimeCanSay) {
  EXPECT_FALSE(FileTimeToLocal(0x8000000000000000ull));
  EXPECT_FALSE(LocalToFileTime({1600, 12, 31, 0, 0, 0, 0}));
  EXPECT_FALSE(LocalToFileTime({2011, 2, 30, 0, 0, 0, 0}));
}

TEST(WindowsCaseMapping, MapsLettersIndependentlyOfTheUserLocale) {
  const struct {
    std::u16string text;
    std::u16string upper;
    std::u16string lower;
  } cases[] = {
      {u"Photo 1.jpg", u"PHOTO 1.JPG", u"photo 1.jpg"},
      {u"\u00e9t\u00c9", u"\u00c9T\u00c9", u"\u00e9t\u00e9"},
      {u"istanbul", u"ISTANBUL", u"istanbul"},  // no dotted capital I outside Turkish
      {u"\u0434\u043e\u043c", u"\u0414\u041e\u041c", u"\u0434\u043e\u043c"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUpperCase(c.text), c.upper);
    EXPECT_EQ(ToLowerCase(c.text), c.lower);
  }
}

TEST(WindowsLocale, ShortDateAndTimeAreTheUsersFormats) {
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
  if (std::wstring_view(locale) != L"en-US") GTEST_SKIP() << "needs the user locale en-US";
  // United States: "M/d/yyyy" and "h:mm tt", no seconds.
  const TDateTime value = *EncodeDateTime({2011, 10, 5, 21, 8, 7, 0});
  EXPECT_EQ(FormatShortDateTime(value), u"10/5/2011 9:08 PM");
}

TEST(WindowsClock, TestsFixItAndAnEmptyClockRestoresTheSystemOne) {
  SetClockForTesting([] { return 40000.5; });
  EXPECT_EQ(LocalNow(), 40000.5);
  SetClockForTesting({});
  EXPECT_GT(LocalNow(), *EncodeDate(2020, 1, 1));
}

}  // namespace
}  // namespace stampwise::platform
