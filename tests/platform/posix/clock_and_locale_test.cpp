/*
 * Checks the replaceable clock and the date text given for portable locales. The clock tests
 * install a fixed time and then remove it, which must happen before the system time is compared.
 * The locale cases each set LC_ALL in a child process before the first formatting call.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.h"
#include "platform/locale_format.h"
#include "posix_test_support.h"

namespace stampwise::platform {
namespace {

TEST(Clock, TestsFixItAndAnEmptyClockRestoresTheSystemOne) {
  const TDateTime fixed = EncodeDateTime({2026, 12, 22, 10, 15, 0, 0}).value();
  SetClockForTesting([fixed] { return fixed; });
  EXPECT_EQ(LocalNow(), fixed);
  SetClockForTesting({});
  const testing::ScopedTimeZone zone("UTC");
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  // The expected value is the day count of 1970-01-01 plus the seconds since then over 86400. The
  // zone is UTC, so local time needs no offset.
  const TDateTime system = EncodeDate(1970, 1, 1).value() + static_cast<double>(seconds) / 86400.0;
  // One twenty-fourth of a day allows an hour's difference.
  EXPECT_NEAR(LocalNow(), system, 1.0 / 24);
}

// The format is taken from the environment once, so each case runs in a process of its own.
TEST(LocaleFormat, PortableLocalesGetTheIsoForm) {
  const TDateTime value = EncodeDateTime({2026, 12, 22, 9, 5, 42, 0}).value();
  for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
    const auto rendered = testing::RunInChild([&] {
      ::setenv("LC_ALL", locale, 1);
      return FormatShortDateTime(value) == u"2026-12-22 09:05" &&
             FormatShortDateLongTime(value) == u"2026-12-22 09:05:42";
    });
    ASSERT_TRUE(rendered.has_value());
    EXPECT_TRUE(*rendered) << locale;
  }
}

}  // namespace
}  // namespace stampwise::platform
