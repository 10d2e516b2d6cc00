/*
 * Scans an offset text by hand into a signed 32-bit number: blanks, sign and prefix are stepped
 * over, then the digits are gathered in 64 bits against a limit. Storing and checking both rest on
 * that conversion and differ in how they answer a text it refuses.
 */
#include "ui/main_window/offset_text.h"

#include <limits>

namespace stampwise::ui {
namespace {

int DigitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  // 99 lies above both bases, so a character that is no digit fails the same comparison as a digit
  // too large: "a" is 10, valid in base 16 and refused in base 10.
  int value = 99;
  if (u >= u'0' && u <= u'9') value = u - u'0';
  if (u >= u'a' && u <= u'f') value = u - u'a' + 10;
  if (u >= u'A' && u <= u'F') value = u - u'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::optional<std::int32_t> ConvertOffsetText(QStringView text) {
  qsizetype at = 0;
  while (at < text.size() && text[at] == u' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
    negative = text[at] == u'-';
    ++at;
  }
  int base = 10;
  const QStringView rest = text.mid(at);
  if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X')) {
    base = 16;
    at += 1;
  } else if (rest.startsWith(QStringView(u"0x")) || rest.startsWith(QStringView(u"0X"))) {
    base = 16;
    at += 2;
  }
  if (at >= text.size()) return std::nullopt;
  // The negative side reaches one further: 2147483648 is accepted after a minus and refused
  // without one.
  const std::int64_t limit =
      negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
               : std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at], base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    // Testing after each digit keeps the magnitude small enough that the next multiplication
    // cannot overflow 64 bits, however long the text is.
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::int32_t StoredOffset(QStringView text) { return ConvertOffsetText(text).value_or(0); }

bool PassesNumericCheck(QStringView text) {
  if (text.contains(u'x', Qt::CaseInsensitive)) return false;
  return ConvertOffsetText(text).has_value();
}

}  // namespace stampwise::ui
