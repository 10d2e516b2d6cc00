#pragma once
// A short numeric date and an hours-and-minutes time in the order and with the separators of a
// locale's strftime date and time formats (nl_langinfo D_FMT and T_FMT).
#include <string>
#include <string_view>

#include "platform/calendar.h"

namespace stampwise::platform::posix {

struct ShortDateTimeFormat {
  std::u16string date_order = u"YMD";  // the order of day (D), month (M) and year (Y)
  char16_t date_separator = u'-';
  bool day_padded = true;
  char16_t time_separator = u':';
  bool twelve_hour = false;
  bool hour_padded = true;
  bool meridiem_first = false;
  std::u16string am;
  std::u16string pm;
  bool operator==(const ShortDateTimeFormat&) const = default;
};

// The form the C and POSIX locales get: "YYYY-MM-DD HH:MM".
ShortDateTimeFormat IsoShortFormat();

// am and pm are the locale's AM_STR and PM_STR; without them the clock stays at 24 hours.
ShortDateTimeFormat ParseShortDateTimeFormat(std::string_view date_format,
                                             std::string_view time_format, std::u16string am,
                                             std::u16string pm);

std::u16string RenderShortDateTime(const ShortDateTimeFormat& format, const CalendarTime& time);
// The same with the seconds after the minutes, as the long time shows them.
std::u16string RenderShortDateLongTime(const ShortDateTimeFormat& format, const CalendarTime& time);

}  // namespace stampwise::platform::posix
