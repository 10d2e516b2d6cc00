#pragma once
// File times (100 ns since 1601-01-01 UTC) against the Unix clock.
#include <time.h>

#include <cstdint>
#include <optional>

#include "platform/file_system.h"

namespace stampwise::platform::posix {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
inline constexpr std::int64_t kEpochOffsetSeconds = 11'644'473'600;

// Times before 1601 clamp to 0: a file time cannot say them.
inline FileTime ToFileTime(const timespec& time) {
  const std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + kEpochOffsetSeconds;
  if (seconds < 0) return 0;
  return static_cast<FileTime>(seconds) * kTicksPerSecond +
         static_cast<FileTime>(time.tv_nsec / 100);
}

// The nanoseconds a file time leaves out.
inline std::uint8_t RestNanoseconds(const timespec& time) {
  return static_cast<std::uint8_t>(time.tv_nsec % 100);
}

// Nullopt past the range of a signed file time (the Windows limit).
inline std::optional<timespec> ToTimespec(FileTime time, std::uint8_t rest_ns = 0) {
  if (time > static_cast<FileTime>(INT64_MAX)) return std::nullopt;
  const auto ticks = static_cast<std::int64_t>(time);
  timespec result{};
  result.tv_sec = static_cast<time_t>(ticks / kTicksPerSecond - kEpochOffsetSeconds);
  result.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100 + rest_ns % 100);
  return result;
}

}  // namespace stampwise::platform::posix
