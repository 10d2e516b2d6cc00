/*
 * Parsing walks the text once with a shared position, which Digits and Take advance only on
 * success, and ParseZone must use up whatever follows the time. The result keeps the wall time
 * apart from its form, so FormatIsoDateText can write another moment with the same parts,
 * separator, fraction width and zone style. Formatting shifts the time for a UTC form, refuses
 * what the form cannot hold, then appends the parts from year to zone.
 */
#include "photo/iso_date_text.h"

#include <cstdio>
#include <cstdlib>

namespace stampwise {
namespace {

constexpr std::int64_t kMillisecondsPerMinute = 60000;
constexpr int kMinutesPerDay = 24 * 60;

// Reads exactly count digits at at; advances at.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t count) {
  // at must not exceed text.size(), or the unsigned subtraction would wrap.
  if (text.size() - at < count) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  at += count;
  return value;
}

bool Take(std::string_view text, std::size_t& at, char expected) {
  if (at >= text.size() || text[at] != expected) return false;
  ++at;
  return true;
}

// Reads the zone that ends text from at into form; false when what is left is no zone.
bool ParseZone(std::string_view text, std::size_t at, TIsoDateText& parsed) {
  using enum TIsoZoneForm;
  TIsoZoneForm& form = parsed.Form.Zone;
  parsed.UtcOffsetMinutes.reset();
  form = None;
  if (at == text.size()) return true;
  if (text.substr(at) == "Z") {
    form = Utc;
    parsed.UtcOffsetMinutes = 0;
    return true;
  }
  const char sign = text[at++];
  if (sign != '+' && sign != '-') return false;
  const auto hours = Digits(text, at, 2);
  if (!hours || *hours > 23) return false;
  form = HoursOffset;
  int minutes = 0;
  if (at < text.size()) {
    // A colon after the hours picks the form, and both forms then need exactly two digits up to
    // the end of text. For +0530 the offset is 5 * 60 + 30 = 330; -03:30 gives -210.
    form = Take(text, at, ':') ? ColonOffset : Offset;
    const auto read = Digits(text, at, 2);
    if (!read || *read > 59 || at != text.size()) return false;
    minutes = *read;
  }
  const int offset = *hours * 60 + minutes;
  parsed.UtcOffsetMinutes = sign == '-' ? -offset : offset;
  return true;
}

}  // namespace

std::optional<TIsoDateText> ParseIsoDateText(std::string_view text) {
  TIsoDateText parsed;
  CalendarTime& wall = parsed.Wall;
  TIsoDateForm& form = parsed.Form;
  // Month and day start at 1 because EncodeDateTime below checks the whole date, even for a text
  // such as 2021 that names just a year.
  wall = CalendarTime{0, 1, 1, 0, 0, 0, 0};
  std::size_t at = 0;
  const auto year = Digits(text, at, 4);
  if (!year) return std::nullopt;
  wall.year = *year;
  form.DateParts = 1;
  if (Take(text, at, '-')) {
    const auto month = Digits(text, at, 2);
    if (!month) return std::nullopt;
    wall.month = *month;
    form.DateParts = 2;
    if (Take(text, at, '-')) {
      const auto day = Digits(text, at, 2);
      if (!day) return std::nullopt;
      wall.day = *day;
      form.DateParts = 3;
    }
  }
  form.TimeParts = 0;
  // A time is read only after a full date. In 2021-07T09:15 the T stays unread, and the end check
  // below then rejects the text.
  if (form.DateParts == 3 && at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
    form.TimeSeparator = text[at++];
    const auto hour = Digits(text, at, 2);
    if (!hour || !Take(text, at, ':')) return std::nullopt;
    const auto minute = Digits(text, at, 2);
    if (!minute) return std::nullopt;
    wall.hour = *hour;
    wall.minute = *minute;
    form.TimeParts = 2;
    if (Take(text, at, ':')) {
      const auto second = Digits(text, at, 2);
      if (!second) return std::nullopt;
      wall.second = *second;
      form.TimeParts = 3;
      if (Take(text, at, '.')) {
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        form.FractionDigits = static_cast<int>(at - first);
        if (form.FractionDigits == 0) return std::nullopt;
        // Digits past the third are cut off, not rounded, and missing ones become zeros: .5 gives
        // 500 and .123987 gives 123. FractionDigits keeps the full width, 6 in the second case, so
        // that the text can be written at the same length.
        std::string milliseconds(text.substr(first, std::min<std::size_t>(3, at - first)));
        milliseconds.resize(3, '0');
        wall.millisecond = std::atoi(milliseconds.c_str());
      }
    }
  }
  // Only a time of day has a zone.
  if (form.TimeParts == 0 ? at != text.size() : !ParseZone(text, at, parsed)) return std::nullopt;
  // Digits checks characters, not calendar ranges, so a month of 13 gets this far and is left to
  // the encoder.
  if (!EncodeDateTime(wall)) return std::nullopt;
  return parsed;
}

std::optional<std::string> FormatIsoDateText(const TIsoDateForm& form, TDateTime local,
                                             int utc_offset_minutes) {
  using enum TIsoZoneForm;
  TDateTime written = local;
  if (form.Zone == Utc) {
    // The offset is local minus UTC, so it is subtracted: 01:30 at +120 becomes 23:30 of the day
    // before. The year check below therefore sees the shifted date.
    written = FromMilliseconds(ToMilliseconds(local) - utc_offset_minutes * kMillisecondsPerMinute);
  }
  if (std::abs(utc_offset_minutes) >= kMinutesPerDay) return std::nullopt;
  if (form.Zone == HoursOffset && utc_offset_minutes % 60 != 0) return std::nullopt;
  const CalendarTime time = DecodeDateTime(written);
  if (time.year < 1 || time.year > 9999 || !EncodeDateTime(time)) return std::nullopt;
  char buffer[64];
  std::string text;
  std::snprintf(buffer, sizeof buffer, "%.4d", time.year);
  text += buffer;
  if (form.DateParts >= 2) {
    std::snprintf(buffer, sizeof buffer, "-%.2d", time.month);
    text += buffer;
  }
  if (form.DateParts >= 3) {
    std::snprintf(buffer, sizeof buffer, "-%.2d", time.day);
    text += buffer;
  }
  if (form.TimeParts >= 2) {
    std::snprintf(buffer, sizeof buffer, "%c%.2d:%.2d", form.TimeSeparator, time.hour, time.minute);
    text += buffer;
  }
  if (form.TimeParts >= 3) {
    std::snprintf(buffer, sizeof buffer, ":%.2d", time.second);
    text += buffer;
  }
  if (form.FractionDigits > 0) {
    std::snprintf(buffer, sizeof buffer, "%.3d", time.millisecond);
    std::string fraction(buffer);
    // The three digits are cut or padded to the form's width. With 45 ms the buffer holds 045,
    // which gives 04 for two digits and 045000 for six.
    fraction.resize(static_cast<std::size_t>(form.FractionDigits), '0');
    text += "." + fraction;
  }
  // The sign is kept apart from the digits, since -30 / 60 is 0 and would lose it. For -210 the
  // magnitude splits into 3 and 30, giving -0330 or -03:30.
  const int magnitude = std::abs(utc_offset_minutes);
  const char sign = utc_offset_minutes < 0 ? '-' : '+';
  switch (form.Zone) {
    case None: break;
    case Utc: text += 'Z'; break;
    case Offset:
      std::snprintf(buffer, sizeof buffer, "%c%.2d%.2d", sign, magnitude / 60, magnitude % 60);
      text += buffer;
      break;
    case ColonOffset:
      std::snprintf(buffer, sizeof buffer, "%c%.2d:%.2d", sign, magnitude / 60, magnitude % 60);
      text += buffer;
      break;
    case HoursOffset:
      std::snprintf(buffer, sizeof buffer, "%c%.2d", sign, magnitude / 60);
      text += buffer;
      break;
  }
  return text;
}

}  // namespace stampwise
