/*
 * Turns a locale's strftime formats into a short date and time layout and renders calendar times
 * with it. Each format has its composites expanded and is cut into fields and literal text, which
 * the two parsers scan for order, separators, padding and the 12-hour clock. Only one separator is
 * kept for the date and one for the time; other literal text is dropped. Rendering needs nothing
 * but the parsed layout, so one layout can serve many times.
 */
#include "platform/posix/short_date_format.h"

#include <string>
#include <vector>

namespace stampwise::platform::posix {

namespace {

// Replaces the composite conversions by the fields they stand for and drops the E and O
// modifiers, so that only single-field conversions remain.
std::string ExpandComposites(std::string_view format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out.push_back(format[i]);
      continue;
    }
    char conversion = format[++i];
    // "%Ey" becomes "%y" and "%Od" becomes "%d". A modifier at the very end has no conversion
    // after it and is kept as it stands.
    if ((conversion == 'E' || conversion == 'O') && i + 1 < format.size()) conversion = format[++i];
    switch (conversion) {
      case 'D': out += "%m/%d/%y"; break;
      case 'F': out += "%Y-%m-%d"; break;
      case 'r': out += "%I:%M:%S %p"; break;
      case 'R': out += "%H:%M"; break;
      case 'T': out += "%H:%M:%S"; break;
      default: out.push_back('%'); out.push_back(conversion);
    }
  }
  return out;
}

struct Token {
  char conversion = 0;  // 0 for literal text
  std::string literal;
};

// "%d. %m." gives the tokens d, ". ", m and ".": neighbouring literal characters share one token.
// "%%" becomes a conversion token, not literal text, so the parsers skip it.
std::vector<Token> Tokenize(std::string_view format) {
  std::vector<Token> tokens;
  const std::string expanded = ExpandComposites(format);
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    if (expanded[i] == '%' && i + 1 < expanded.size()) {
      tokens.push_back({expanded[++i], {}});
    } else {
      if (tokens.empty() || tokens.back().conversion != 0) tokens.push_back({});
      tokens.back().literal.push_back(expanded[i]);
    }
  }
  return tokens;
}

bool IsAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// The separator a literal between two fields stands for: its first ASCII punctuation mark, a
// space when it is nothing but spaces, else fallback (for words such as "年" between fields).
char16_t SeparatorOf(const std::string& literal, char16_t fallback) {
  for (const char c : literal) {
    if (IsAsciiPunctuation(c)) return static_cast<char16_t>(c);
  }
  const bool only_spaces = !literal.empty() && literal.find_first_not_of(' ') == std::string::npos;
  return only_spaces ? u' ' : fallback;
}

// Pads with zeros up to width but never cuts: 7 at width 2 gives "07", and 123 stays "123".
void AppendNumber(std::u16string& out, int value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  }
  for (const char c : digits) out.push_back(static_cast<char16_t>(c));
}

// The text between the first two distinct fields decides the separator. "%d.%m.%Y" adds D,
// collects ".", takes it as the separator on reaching M, ignores the second "." and ends with the
// order DMY.
void ParseDate(std::string_view date_format, ShortDateTimeFormat& format) {
  std::u16string order;
  std::string between;
  bool separator_found = false;
  for (const Token& token : Tokenize(date_format)) {
    char16_t field = 0;
    switch (token.conversion) {
      case 'd': field = u'D'; break;
      case 'e':
        field = u'D';
        format.day_padded = false;
        break;
      case 'm': field = u'M'; break;
      case 'y':
      case 'Y': field = u'Y'; break;
      case 0:
        if (order.size() == 1 && !separator_found) between += token.literal;
        continue;
      default: continue;
    }
    // A field seen before keeps its first place, so order never holds a letter twice.
    if (order.find(field) != std::u16string::npos) continue;
    if (order.size() == 1) {
      format.date_separator = SeparatorOf(between, u'/');
      separator_found = true;
    }
    order.push_back(field);
  }
  // An incomplete order is not used: "%d %b %Y" yields only D and Y, as the month name is no
  // numeric field, and the default YMD stays.
  if (order.size() == 3) format.date_order = order;
}

// The first hour field sets the clock and its padding. "%I:%M:%S %p" gives a padded 12-hour clock
// with ":" and the marker last.
void ParseTime(std::string_view time_format, ShortDateTimeFormat& format) {
  bool hour_seen = false;
  bool minute_seen = false;
  bool meridiem_seen = false;
  std::string between;
  for (const Token& token : Tokenize(time_format)) {
    switch (token.conversion) {
      case 'H':
      case 'k':
      case 'I':
      case 'l':
        if (hour_seen) break;
        hour_seen = true;
        format.twelve_hour = token.conversion == 'I' || token.conversion == 'l';
        format.hour_padded = token.conversion == 'H' || token.conversion == 'I';
        // True only if the marker came before the hour, as in "%p %I:%M".
        format.meridiem_first = meridiem_seen;
        break;
      case 'M':
        if (hour_seen && !minute_seen) format.time_separator = SeparatorOf(between, u':');
        minute_seen = true;
        break;
      case 'p':
      case 'P': meridiem_seen = true; break;
      case 0:
        if (hour_seen && !minute_seen) between += token.literal;
        break;
      default: break;
    }
  }
}

}  // namespace

ShortDateTimeFormat IsoShortFormat() { return {}; }

ShortDateTimeFormat ParseShortDateTimeFormat(std::string_view date_format,
                                             std::string_view time_format, std::u16string am,
                                             std::u16string pm) {
  ShortDateTimeFormat format;
  // Used when the date format has fewer than two known fields; the struct's own default is the ISO
  // dash.
  format.date_separator = u'/';
  ParseDate(date_format, format);
  ParseTime(time_format, format);
  // Without both markers, morning and afternoon would look alike on a 12-hour clock, so 24 hours
  // are used.
  if (am.empty() || pm.empty()) {
    format.twelve_hour = false;
    format.meridiem_first = false;
  }
  if (format.twelve_hour) {
    format.am = std::move(am);
    format.pm = std::move(pm);
  } else {
    // A 24-hour clock is padded even if the format asked for "%k", so nine o'clock shows as "09".
    format.hour_padded = true;
  }
  return format;
}

namespace {

std::u16string Render(const ShortDateTimeFormat& format, const CalendarTime& time,
                      bool with_seconds) {
  std::u16string out;
  for (std::size_t i = 0; i < format.date_order.size(); ++i) {
    if (i > 0) out.push_back(format.date_separator);
    switch (format.date_order[i]) {
      case u'D': AppendNumber(out, time.day, format.day_padded ? 2 : 1); break;
      case u'M': AppendNumber(out, time.month, 2); break;
      default: AppendNumber(out, time.year, 4); break;
    }
  }
  out.push_back(u' ');
  int hour = time.hour;
  // Chosen from the 24-hour value, before the hour is reduced below.
  const std::u16string& meridiem = hour < 12 ? format.am : format.pm;
  if (format.twelve_hour) {
    // Hour 0 becomes 12 with am, 12 stays 12 with pm, and 13 becomes 1 with pm.
    hour %= 12;
    if (hour == 0) hour = 12;
    if (format.meridiem_first) out += meridiem + u" ";
  }
  AppendNumber(out, hour, format.hour_padded ? 2 : 1);
  out.push_back(format.time_separator);
  AppendNumber(out, time.minute, 2);
  if (with_seconds) {
    out.push_back(format.time_separator);
    AppendNumber(out, time.second, 2);
  }
  if (format.twelve_hour && !format.meridiem_first) out += u" " + meridiem;
  return out;
}

}  // namespace

std::u16string RenderShortDateTime(const ShortDateTimeFormat& format, const CalendarTime& time) {
  return Render(format, time, false);
}

std::u16string RenderShortDateLongTime(const ShortDateTimeFormat& format,
                                       const CalendarTime& time) {
  return Render(format, time, true);
}

}  // namespace stampwise::platform::posix
