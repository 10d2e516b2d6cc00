#include "platform/time_zone.h"

#include <time.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/posix/file_time.h"

namespace stampwise::platform {

// localtime_r and mktime apply the zone's rule of the stamp's own date (64-bit time_t covers
// 1601 to 9999 and beyond).
std::optional<CalendarTime> FileTimeToLocal(FileTime time) {
  const std::optional<timespec> instant = posix::ToTimespec(time);
  if (!instant) return std::nullopt;
  tm local{};
  if (::localtime_r(&instant->tv_sec, &local) == nullptr) return std::nullopt;
  return CalendarTime{local.tm_year + 1900,
                      local.tm_mon + 1,
                      local.tm_mday,
                      local.tm_hour,
                      local.tm_min,
                      local.tm_sec,
                      static_cast<int>(instant->tv_nsec / 1'000'000)};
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

// mktime reads the zone again on every call (the TZ variable), and a run converts the same few
// values item after item: the last few answers are kept, on each thread, for the zone they were
// given in, which is all mktime goes by.
class RecentConversions {
 public:
  std::optional<FileTime> Convert(const CalendarTime& local) {
    const char* zone = std::getenv("TZ");
    if ((zone != nullptr) != zone_set_ || (zone != nullptr && zone_ != zone)) {
      entries_ = {};
      zone_set_ = zone != nullptr;
      zone_ = zone != nullptr ? zone : "";
    }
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
  bool zone_set_ = false;
  std::string zone_;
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
