#pragma once
// Dates written as ISO 8601 text (XMP properties, QuickTime's creation-date key, ©day items):
// read with the form they were written in, and written again in that form at the same length.
#include <optional>
#include <string>
#include <string_view>

#include "platform/calendar.h"

namespace stampwise {

enum class TIsoZoneForm {
  None,         // 2021-07-04T09:15:00: wall time of an unnamed zone
  Utc,          // ...Z
  Offset,       // ...+0200
  ColonOffset,  // ...+02:00
  HoursOffset,  // ...+02
};

struct TIsoDateForm {
  int DateParts = 3;  // 1 YYYY, 2 YYYY-MM, 3 YYYY-MM-DD
  int TimeParts = 0;  // 0 none, 2 HH:MM, 3 HH:MM:SS
  char TimeSeparator = 'T';
  int FractionDigits = 0;
  TIsoZoneForm Zone = TIsoZoneForm::None;
  bool operator==(const TIsoDateForm&) const = default;
};

struct TIsoDateText {
  CalendarTime Wall;  // as written; parts the form leaves out are the first month, day, 00:00
  std::optional<int> UtcOffsetMinutes;  // wall minus UTC; nullopt without a zone
  TIsoDateForm Form;
};

// Nullopt for text that is no ISO 8601 date of the forms above or no valid date.
[[nodiscard]] std::optional<TIsoDateText> ParseIsoDateText(std::string_view text);

// The moment local (a wall time utc_offset_minutes ahead of UTC) in the form: a UTC form gets
// the UTC time, a form without zone the wall time. Nullopt when the form cannot say it (an
// offset of whole hours only, a year outside 1 to 9999).
[[nodiscard]] std::optional<std::string> FormatIsoDateText(const TIsoDateForm& form,
                                                           TDateTime local, int utc_offset_minutes);

}  // namespace stampwise
