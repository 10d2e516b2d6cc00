// A video's photo date in local time, with the zone rules of the date itself: from the movie
// header's UTC time, or from the creation-date key's wall time and offset.
#include "engine/video_date.h"

#include <gtest/gtest.h>

#include "run_fixture.h"

namespace stampwise {
namespace {

// Central European time: UTC+1 in winter, UTC+2 in summer.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

TDateTime At(int year, int month, int day, int hour, int minute, int second) {
  return *EncodeDateTime({year, month, day, hour, minute, second, 0});
}

TVideoDates WithHeader(TDateTime utc) {
  TVideoDates dates;
  const std::uint64_t seconds = utc == 0 ? 0 : *UtcToMovieTime(utc);
  dates.Headers.push_back({kBoxMovieHeader, 0, 0, seconds, seconds});
  return dates;
}

TVideoDates WithKey(TDateTime header_utc, const char* key) {
  TVideoDates dates = WithHeader(header_utc);
  dates.Texts.push_back({TQuickTimeTextKind::CreationDateKey, 0, key, ParseIsoDateText(key)});
  return dates;
}

class VideoDateTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX zone rules in TZ";
#endif
  }
  testing::ScopedTimeZone zone_{kZone};
};

TEST_F(VideoDateTest, TheMovieHeadersUtcTimeIsReadInLocalTimeOfItsDate) {
  const struct {
    TVideoDates dates;
    std::optional<TDateTime> local;
  } cases[] = {
      {WithHeader(At(2020, 1, 15, 12, 0, 0)), At(2020, 1, 15, 13, 0, 0)},
      {WithHeader(At(2020, 7, 15, 12, 0, 0)), At(2020, 7, 15, 14, 0, 0)},
      // A time of 0 was never set: no date, not 1904-01-01.
      {WithHeader(0), std::nullopt},
      {TVideoDates{}, std::nullopt},
      // The key decides over the header: its moment in local time, or its wall time alone.
      {WithKey(At(2020, 7, 15, 12, 0, 0), "2020-05-06T09:08:09+02:00"), At(2020, 5, 6, 9, 8, 9)},
      {WithKey(At(2020, 7, 15, 12, 0, 0), "2020-05-06T09:08:09-0500"), At(2020, 5, 6, 16, 8, 9)},
      {WithKey(0, "2020-12-06T09:08:09Z"), At(2020, 12, 6, 10, 8, 9)},
      {WithKey(0, "2020-05-06T09:08:09"), At(2020, 5, 6, 9, 8, 9)},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto local = VideoPhotoDate(cases[i].dates);
    ASSERT_EQ(local.has_value(), cases[i].local.has_value()) << i;
    if (local) {
      EXPECT_EQ(ToMilliseconds(*local), ToMilliseconds(*cases[i].local)) << i;
    }
  }
}

TEST_F(VideoDateTest, ANewDateCarriesTheOffsetOfItsOwnDate) {
  const struct {
    TDateTime local;
    int offset;
  } cases[] = {{At(2021, 1, 4, 9, 15, 0), 60},
               {At(2021, 7, 4, 9, 15, 0), 120},
               {At(2021, 7, 4, 9, 15, 0) + 0.5 / 86400, 120}};
  for (const auto& c : cases) {
    const auto date = VideoDateOf(c.local);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->UtcOffsetMinutes, c.offset);
    EXPECT_EQ(date->Local, c.local);
  }
}

}  // namespace
}  // namespace stampwise
