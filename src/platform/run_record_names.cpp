/*
 * Turns a time into a run record's name and tests whether a name has the shape of one. The maker
 * writes zero-padded fields of fixed width, so for four-digit years plain string order is the
 * order in time. The test looks at characters and not at fields: digits and dashes before the
 * suffix, which leaves no room for a path separator.
 */
#include "platform/run_record_names.h"

#include <algorithm>
#include <cstdio>

namespace stampwise::platform {

namespace {

constexpr std::string_view kRecordSuffix = ".run";

bool IsNameCharacter(char c) { return (c >= '0' && c <= '9') || c == '-'; }

}  // namespace

bool IsRunRecordName(std::string_view name) {
  // The <= also refuses the bare suffix, whose empty stem all_of would accept.
  if (name.size() <= kRecordSuffix.size() || !name.ends_with(kRecordSuffix)) return false;
  const std::string_view stem = name.substr(0, name.size() - kRecordSuffix.size());
  return std::all_of(stem.begin(), stem.end(), IsNameCharacter);
}

std::string RunRecordNameAt(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto micros = duration_cast<microseconds>(time.time_since_epoch());
  // Rounds down, also before 1970, so that the time of day left over is not negative.
  const auto day = floor<days>(micros);
  const year_month_day date{sys_days(day)};
  const hh_mm_ss clock{micros - day};
  char text[48];
  // 2024-03-05 14:07:09.000042 UTC becomes 20240305-140709-000042 before the suffix.
  std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d-%06lld",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()),
                static_cast<long long>(clock.subseconds().count()));
  return std::string(text) + std::string(kRecordSuffix);
}

}  // namespace stampwise::platform
