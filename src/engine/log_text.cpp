#include "engine/log_text.h"

#include <array>
#include <clocale>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/text.h"

#include "platform/file_system.h"
#include "platform/locale_format.h"

namespace stampwise {

std::u16string DateTimeText(TDateTime value) {
  // A run shows the same entered value for item after item; the format is fixed at start-up,
  // so the text of the last few values is kept.
  struct Remembered {
    TDateTime value = 0;
    std::u16string text;
  };
  static std::array<Remembered, 4> remembered;
  static std::size_t next = 0;
  for (const Remembered& entry : remembered) {
    if (!entry.text.empty() && entry.value == value) return entry.text;
  }
  Remembered& entry = remembered[next];
  next = (next + 1) % remembered.size();
  entry = {value, platform::FormatShortDateTime(value)};
  return entry.text;
}

std::u16string SummaryDateTimeText(TDateTime value) {
  const CalendarTime time = DecodeDateTime(value);
  std::tm parts{};
  parts.tm_year = time.year - 1900;
  parts.tm_mon = time.month - 1;
  parts.tm_mday = time.day;
  parts.tm_hour = time.hour;
  parts.tm_min = time.minute;
  parts.tm_sec = time.second;
  // The C locale's "%x" has a two-digit year; it gets the unambiguous ISO form instead.
  const char* locale = std::setlocale(LC_TIME, nullptr);
  const std::string_view name = locale != nullptr ? locale : "C";
  const bool portable = name == "C" || name == "POSIX" || name.starts_with("C.");
  char text[128];
  const std::size_t length =
      std::strftime(text, sizeof text, portable ? "%Y-%m-%d %H:%M:%S" : "%x %X", &parts);
  return FromUtf8(std::string_view(text, length));
}

std::u16string AttributeText(std::uint32_t attributes) {
  static constexpr std::array<std::pair<std::uint32_t, char16_t>, 6> kLetters{{
      {platform::kAttrReadOnly, u'R'},
      {platform::kAttrHidden, u'H'},
      {platform::kAttrArchive, u'A'},
      {platform::kAttrSystem, u'S'},
      {platform::kAttrCompressed, u'C'},
      {platform::kAttrNotContentIndexed, u'I'},
  }};
  std::u16string text;
  for (const auto& [bit, letter] : kLetters) text += (attributes & bit) != 0 ? letter : u'-';
  return text;
}

}  // namespace stampwise
