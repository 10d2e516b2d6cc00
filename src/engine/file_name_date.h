#pragma once
// The date and time that phones, messengers and screenshot tools write into a file's name.
#include <optional>
#include <string_view>

#include "platform/calendar.h"

namespace stampwise {

class NameDatePattern;

struct NameClock {
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::optional<int> millisecond;
  bool operator==(const NameClock&) const = default;
};

// A valid calendar date, with its time of day when the name holds one.
struct FileNameDate {
  int year = 0;
  int month = 0;
  int day = 0;
  std::optional<NameClock> time;
  // Written in UTC rather than local time; such a reading always holds its time.
  bool utc = false;
  bool operator==(const FileNameDate&) const = default;

  // The moment of the name, in UTC when utc is set; where the name holds only a date, with the
  // hours, minutes and seconds of current.
  [[nodiscard]] TDateTime WithTimeOf(TDateTime current) const;
  // The same in local time, as the stamps are; nothing when the zone rules cannot convert it.
  [[nodiscard]] std::optional<TDateTime> LocalWithTimeOf(TDateTime current) const;
};

// The date in an item's own name (the last component of its path, extension included, as it
// stands on disk). A pattern, when given, is tried first against the whole name; then the common
// layouts are looked for anywhere in it. Nothing when neither gives a valid date.
[[nodiscard]] std::optional<FileNameDate> DateFromFileName(
    std::u16string_view name, const NameDatePattern* pattern = nullptr);

}  // namespace stampwise
