#include "platform/time_zone.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/posix/file_time.h"

namespace stampwise::platform {

namespace {

constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
  return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The calendar time of seconds since 1970-01-01 on the proleptic Gregorian calendar, no zone
// applied (days to a date as in Howard Hinnant's civil_from_days).
CalendarTime CivilTime(std::int64_t seconds) {
  constexpr std::int64_t kDaysFrom0000To1970 = 719'468;  // from 0000-03-01
  constexpr std::int64_t kDaysPerEra = 146'097;          // 400 years
  const std::int64_t days = FloorDivide(seconds, kSecondsPerDay);
  const std::int64_t of_day = seconds - days * kSecondsPerDay;
  const std::int64_t shifted = days + kDaysFrom0000To1970;
  const std::int64_t era = FloorDivide(shifted, kDaysPerEra);
  const std::int64_t day_of_era = shifted - era * kDaysPerEra;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const auto month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  return CalendarTime{static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0)),
                      month,
                      static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1),
                      static_cast<int>(of_day / kSecondsPerHour),
                      static_cast<int>(of_day / kSecondsPerMinute % 60),
                      static_cast<int>(of_day % kSecondsPerMinute),
                      0};
}

CalendarTime FromTm(const tm& local) {
  return CalendarTime{local.tm_year + 1900,
                      local.tm_mon + 1,
                      local.tm_mday,
                      local.tm_hour,
                      local.tm_min,
                      local.tm_sec,
                      0};
}

// The zone is the TZ variable, which is all localtime_r and mktime go by (after tzset): a cache
// of their answers is dropped when it changes.
class ZoneKey {
 public:
  // Whether the zone changed since the last call.
  [[nodiscard]] bool Changed() {
    const char* zone = std::getenv("TZ");
    if ((zone != nullptr) == set_ && (zone == nullptr || zone_ == zone)) return false;
    set_ = zone != nullptr;
    zone_ = zone != nullptr ? zone : "";
    return true;
  }

 private:
  bool set_ = false;
  std::string zone_;
};

// localtime_r takes a lock of the C library's on every call, which the read threads and the run
// contend for at each of an item's stamps. A zone's offset from UTC holds for hours at a time, so
// each thread keeps it for the last few hours it converted, once localtime_r agrees with it at
// both ends of the hour (an hour with a change in it, or a zone that counts leap seconds, is
// never kept and always asked).
class RecentHours {
 public:
  std::optional<CalendarTime> Convert(time_t seconds) {
    if (zone_.Changed()) hours_ = {};
    const std::int64_t hour = FloorDivide(seconds, kSecondsPerHour);
    const auto known = std::find_if(hours_.begin(), hours_.end(), [&](const Hour& kept) {
      return kept.used && kept.hour == hour;
    });
    if (known != hours_.end()) {
      // Checked when the hour comes a second time: a stamp seen once costs one call.
      if (!known->checked) {
        known->checked = true;
        known->holds = OffsetHolds(hour, known->offset);
      }
      if (known->holds) return CivilTime(seconds + known->offset);
    }
    tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    if (known == hours_.end()) {
      hours_[next_] = Hour{true, hour, local.tm_gmtoff, false, false};
      next_ = (next_ + 1) % hours_.size();
    }
    return FromTm(local);
  }

 private:
  struct Hour {
    bool used = false;
    std::int64_t hour = 0;
    long offset = 0;
    bool checked = false;
    bool holds = false;
  };

  static bool OffsetHolds(std::int64_t hour, long offset) {
    for (const std::int64_t second :
         {hour * kSecondsPerHour, hour * kSecondsPerHour + kSecondsPerHour - 1}) {
      const auto instant = static_cast<time_t>(second);
      tm local{};
      if (::localtime_r(&instant, &local) == nullptr || local.tm_gmtoff != offset ||
          !(FromTm(local) == CivilTime(second + offset))) {
        return false;
      }
    }
    return true;
  }

  ZoneKey zone_;
  std::array<Hour, 8> hours_{};
  std::size_t next_ = 0;
};

}  // namespace

// localtime_r and mktime apply the zone's rule of the stamp's own date (64-bit time_t covers
// 1601 to 9999 and beyond).
std::optional<CalendarTime> FileTimeToLocal(FileTime time) {
  const std::optional<timespec> instant = posix::ToTimespec(time);
  if (!instant) return std::nullopt;
  thread_local RecentHours recent;
  std::optional<CalendarTime> local = recent.Convert(instant->tv_sec);
  if (local) local->millisecond = static_cast<int>(instant->tv_nsec / 1'000'000);
  return local;
}

namespace {

std::optional<FileTime> ConvertLocal(const CalendarTime& local) {
  tm fields{};
  fields.tm_year = local.year - 1900;
  fields.tm_mon = local.month - 1;
  fields.tm_mday = local.day;
  fields.tm_hour = local.hour;
  fields.tm_min = local.minute;
  fields.tm_sec = local.second;
  fields.tm_isdst = -1;
  // mktime's -1 is also a valid instant; an untouched tm_wday tells the failure apart.
  fields.tm_wday = -1;
  const time_t seconds = ::mktime(&fields);
  if (seconds == static_cast<time_t>(-1) && fields.tm_wday == -1) return std::nullopt;
  const std::int64_t since_1601 = static_cast<std::int64_t>(seconds) + posix::kEpochOffsetSeconds;
  if (since_1601 < 0) return std::nullopt;
  return static_cast<FileTime>(since_1601) * static_cast<FileTime>(posix::kTicksPerSecond);
}

// mktime reads the zone again on every call, and a run converts the same few values item after
// item: the last few answers are kept, on each thread, for the zone they were given in.
class RecentConversions {
 public:
  std::optional<FileTime> Convert(const CalendarTime& local) {
    if (zone_.Changed()) entries_ = {};
    for (const Entry& entry : entries_) {
      if (entry.used && entry.local == local) return entry.file_time;
    }
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    entry = {true, local, ConvertLocal(local)};
    return entry.file_time;
  }

 private:
  struct Entry {
    bool used = false;
    CalendarTime local;
    std::optional<FileTime> file_time;
  };
  std::array<Entry, 4> entries_{};
  std::size_t next_ = 0;
  ZoneKey zone_;
};

}  // namespace

std::optional<FileTime> LocalToFileTime(const CalendarTime& local) {
  if (!IsValidDate(local.year, local.month, local.day) ||
      !IsValidTime(local.hour, local.minute, local.second, 0)) {
    return std::nullopt;
  }
  thread_local RecentConversions recent;
  CalendarTime whole = local;
  whole.millisecond = 0;
  return recent.Convert(whole);
}

}  // namespace stampwise::platform
