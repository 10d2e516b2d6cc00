/*
 * At and Text are inverses for complete dates: At parses and encodes, Text decodes and always
 * prints three millisecond digits.
 */
#pragma once
// Dates written as text in test tables: "2021-01-31 10:00:00" or with ".250" milliseconds.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/calendar.h"

namespace stampwise::testing {

inline TDateTime At(std::string_view text) {
  CalendarTime t;
  const std::string copy(text);
  // Milliseconds are read as a whole number, so ".250" is 250 but ".5" is 5. The date alone is
  // enough; parts not given keep the defaults of CalendarTime.
  const int fields = std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d.%d", &t.year, &t.month, &t.day,
                                 &t.hour, &t.minute, &t.second, &t.millisecond);
  const auto value = EncodeDateTime(t);
  if (fields < 3 || !value) throw std::invalid_argument("bad test date " + copy);
  return *value;
}

inline std::string Text(TDateTime value) {
  const CalendarTime t = DecodeDateTime(value);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
                t.hour, t.minute, t.second, t.millisecond);
  return text;
}

}  // namespace stampwise::testing
