#include "platform/time_zone.h"

#include <gtest/gtest.h>
#include <time.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

#include "posix_test_support.h"

namespace stampwise::platform {
namespace {

using testing::ScopedTimeZone;

// 100-ns ticks of a UTC calendar time, computed independently of the code under test.
FileTime Utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  const TDateTime days = EncodeDate(year, month, day).value() - EncodeDate(1601, 1, 1).value();
  const auto seconds = static_cast<std::int64_t>(days) * 86400 + std::int64_t{hour} * 3600 +
                       std::int64_t{minute} * 60 + second;
  return static_cast<FileTime>(seconds) * 10'000'000;
}

struct ZoneCase {
  const char* what;
  FileTime utc;
  CalendarTime local;
};

TEST(TimeZone, AppliesTheRuleOfTheStampsOwnDate) {
  const ScopedTimeZone zone("Europe/Berlin");
  const ZoneCase cases[] = {
      {"summer time", Utc(2026, 7, 15, 12), {2026, 7, 15, 14, 0, 0, 0}},
      {"winter time", Utc(2026, 1, 15, 12), {2026, 1, 15, 13, 0, 0, 0}},
      {"no summer time in 1975", Utc(1975, 7, 15, 12), {1975, 7, 15, 13, 0, 0, 0}},
      {"before 1970", Utc(1960, 1, 15, 12), {1960, 1, 15, 13, 0, 0, 0}},
      {"after 2038", Utc(2100, 7, 15, 12), {2100, 7, 15, 14, 0, 0, 0}},
      {"last second before the change", Utc(2026, 3, 29, 0, 59, 59), {2026, 3, 29, 1, 59, 59, 0}},
      {"first second after the change", Utc(2026, 3, 29, 1), {2026, 3, 29, 3, 0, 0, 0}},
  };
  for (const ZoneCase& c : cases) {
    EXPECT_EQ(FileTimeToLocal(c.utc), c.local) << c.what;
    EXPECT_EQ(LocalToFileTime(c.local), c.utc) << c.what;
  }
}

// Conversions of the same hour are answered from what the thread kept of it: every stamp must
// still read as the system's own rules give it, around every change from 1938 to 2049 in zones
// with changes of half an hour, changes within an hour of UTC (Kathmandu, 1986), a day left out
// (Apia, 2011), summer time below standard time (Dublin) and leap seconds counted ("right/UTC").
TEST(TimeZone, StampsOfTheSameHourReadAsTheSystemGivesThem) {
  const auto system = [](std::int64_t seconds) {
    const auto instant = static_cast<time_t>(seconds);
    tm local{};
    EXPECT_NE(::localtime_r(&instant, &local), nullptr);
    return local;
  };
  // Both sides as text: the system's by strftime.
  const auto system_text = [&](std::int64_t seconds) {
    const tm local = system(seconds);
    std::array<char, 32> text{};
    return std::string(text.data(),
                       std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &local));
  };
  const auto text = [](const CalendarTime& local) {
    std::array<char, 48> written{};
    const int length =
        std::snprintf(written.data(), written.size(), "%04d-%02d-%02d %02d:%02d:%02d", local.year,
                      local.month, local.day, local.hour, local.minute, local.second);
    return std::string(written.data(), static_cast<std::size_t>(length));
  };
  constexpr std::int64_t kTicks = 10'000'000;
  constexpr std::int64_t k1601 = 11'644'473'600;  // seconds from 1601 to 1970
  constexpr std::int64_t kDay = 86'400;
  constexpr std::int64_t kFrom = -32 * 365 * kDay;  // 1938
  constexpr std::int64_t kTo = 80 * 365 * kDay;     // 2049
  for (const char* name : {"Europe/Berlin", "America/St_Johns", "Asia/Kathmandu",
                           "Australia/Lord_Howe", "Pacific/Apia", "Europe/Dublin", "right/UTC"}) {
    const ScopedTimeZone zone(name);
    for (std::int64_t day = kFrom; day < kTo; day += kDay) {
      // A day with a change is read every ten minutes, every seventh other at a few stamps of
      // one hour.
      const bool changes = system(day).tm_gmtoff != system(day + kDay - 1).tm_gmtoff;
      if (!changes && (day / kDay) % 7 != 0) continue;
      const std::int64_t step = changes ? 600 : 1799;
      const std::int64_t first = changes ? day : day + 12 * 3600;
      const std::int64_t last = changes ? day + kDay - 1 : first + 3599;
      for (std::int64_t second = first; second <= last; second += step) {
        for (const std::int64_t stamp : {second, second, std::min(second + 599, last)}) {
          const auto local = FileTimeToLocal(static_cast<FileTime>(stamp + k1601) * kTicks);
          ASSERT_TRUE(local.has_value()) << name << " " << stamp;
          ASSERT_EQ(text(*local), system_text(stamp)) << name << " " << stamp;
        }
      }
    }
  }
}

TEST(TimeZone, LocalTimesAroundTheChangesStillConvert) {
  const ScopedTimeZone zone("Europe/Berlin");
  // 02:30 does not exist on the spring day and exists twice on the autumn day.
  const auto spring = LocalToFileTime({2026, 3, 29, 2, 30, 0, 0});
  ASSERT_TRUE(spring.has_value());
  EXPECT_TRUE(*spring == Utc(2026, 3, 29, 0, 30) || *spring == Utc(2026, 3, 29, 1, 30));
  const auto autumn = LocalToFileTime({2026, 10, 25, 2, 30, 0, 0});
  ASSERT_TRUE(autumn.has_value());
  EXPECT_TRUE(*autumn == Utc(2026, 10, 25, 0, 30) || *autumn == Utc(2026, 10, 25, 1, 30));
}

// A run converts the same entered values item after item; a zone set in between still rules the
// next conversion of the same local time, also from another thread.
TEST(TimeZone, SameLocalTimeFollowsTheZoneInForce) {
  const CalendarTime local{2026, 7, 15, 14, 0, 0, 0};
  const struct {
    const char* zone;
    FileTime utc;
  } cases[] = {{"Europe/Berlin", Utc(2026, 7, 15, 12)},
               {"UTC", Utc(2026, 7, 15, 14)},
               {"America/New_York", Utc(2026, 7, 15, 18)},
               {"Europe/Berlin", Utc(2026, 7, 15, 12)}};
  for (const auto& c : cases) {
    const ScopedTimeZone zone(c.zone);
    for (int again = 0; again < 2; ++again) EXPECT_EQ(LocalToFileTime(local), c.utc) << c.zone;
    std::optional<FileTime> elsewhere;
    std::thread([&] { elsewhere = LocalToFileTime(local); }).join();
    EXPECT_EQ(elsewhere, c.utc) << c.zone;
  }
}

TEST(TimeZone, KeepsMillisecondsToLocalAndDropsThemBack) {
  const ScopedTimeZone zone("UTC");
  const FileTime stamp = Utc(2026, 12, 22, 10, 15, 30) + 1'234'567;
  EXPECT_EQ(FileTimeToLocal(stamp), (CalendarTime{2026, 12, 22, 10, 15, 30, 123}));
  EXPECT_EQ(LocalToFileTime({2026, 12, 22, 10, 15, 30, 999}), Utc(2026, 12, 22, 10, 15, 30));
}

TEST(TimeZone, CoversTheWholeRangeOfTheDayCount) {
  const ScopedTimeZone zone("UTC");
  EXPECT_EQ(FileTimeToLocal(0), (CalendarTime{1601, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(LocalToFileTime({1601, 1, 1, 0, 0, 0, 0}), FileTime{0});
  EXPECT_EQ(LocalToFileTime({9999, 12, 31, 23, 59, 59, 0}), Utc(9999, 12, 31, 23, 59, 59));
  EXPECT_EQ(FileTimeToLocal(Utc(9999, 12, 31, 23, 59, 59)),
            (CalendarTime{9999, 12, 31, 23, 59, 59, 0}));
}

TEST(TimeZone, RefusesWhatNoFileTimeCanSay) {
  const ScopedTimeZone zone("Europe/Berlin");
  EXPECT_EQ(FileTimeToLocal(FileTime{1} << 63), std::nullopt);
  EXPECT_EQ(LocalToFileTime({2026, 2, 30, 12, 0, 0, 0}), std::nullopt);
  EXPECT_EQ(LocalToFileTime({2026, 1, 1, 24, 0, 0, 0}), std::nullopt);
  // Local midnight of 1601-01-01 in Berlin lies before the first file time.
  EXPECT_EQ(LocalToFileTime({1601, 1, 1, 0, 0, 0, 0}), std::nullopt);
}

}  // namespace
}  // namespace stampwise::platform
