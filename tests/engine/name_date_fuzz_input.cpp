/*
 * Reads one fuzz input as a name with an optional pattern before it, and checks whatever date
 * comes out. CheckMatch holds a hit of the pattern against the wildcard matcher, and CheckDate
 * tests the ranges and then makes the date into a stamp and decodes it again, so that a loss on
 * the way shows.
 */
#include "engine/name_date_fuzz_input.h"

#include <optional>
#include <string>
#include <string_view>

#include "engine/date_shape.h"
#include "engine/file_name_date.h"
#include "engine/name_date_pattern.h"
#include "engine/wildcard.h"
#include "platform/text.h"

namespace stampwise::testing {
namespace {

constexpr TDateTime kCurrent = 44381.385416724537;  // 2021-07-04 09:15:00.005
constexpr YearRange kLayoutYears{1980, 2099};
constexpr YearRange kPatternYears{1601, 9999};

// The same shape in the filters' wildcard language, an independent matcher.
std::u16string AsWildcard(const Shape& shape) {
  std::u16string wildcard;
  for (const ShapeElement& element : shape) {
    switch (element.kind) {
      case ShapeElement::Kind::kAnyRun: wildcard += u'*'; break;
      case ShapeElement::Kind::kField:
        // FixedLength of this single element is its number of digits, so YYYY becomes [0-9] four
        // times.
        for (std::size_t i = 0; i < FixedLength({&element, 1}); ++i) wildcard += u"[0-9]";
        break;
      case ShapeElement::Kind::kLiteral:
        // These three characters are signs of the wildcard language, and only inside brackets do
        // they stand for themselves.
        if (element.literal == u'*' || element.literal == u'?' || element.literal == u'[') {
          wildcard += {u'[', element.literal, u']'};
        } else {
          wildcard += element.literal;
        }
        break;
    }
  }
  return wildcard;
}

// A pattern's date is only ever read from a name its shape fits.
void CheckMatch(std::u16string_view pattern_text, const NameDatePattern& pattern,
                std::u16string_view name) {
  // Only a hit is checked. A miss proves nothing, since a name such as 31.02.2021 can fit the
  // shape and still hold no date.
  if (!pattern.Match(name)) return;
  try {
    Require(MatchesMask(name, AsWildcard(ParseShape(pattern_text, ShapeNotation::kUserPattern))));
  } catch (const EInvalidPattern&) {
    // More "*" than the filters take: no comparison.
  }
}

void CheckDate(const FileNameDate& date, YearRange years) {
  Require(date.year >= years.first && date.year <= years.last);
  Require(IsValidDate(date.year, date.month, date.day));
  Require(!date.utc || date.time);
  const CalendarTime moment = DecodeDateTime(date.WithTimeOf(kCurrent));
  const CalendarTime current = DecodeDateTime(kCurrent);
  Require(moment.year == date.year && moment.month == date.month && moment.day == date.day);
  // The clock must be that of kCurrent, but its milliseconds are left out, as WithTimeOf drops
  // them: 09:15:00.005 comes back as 09:15:00.000.
  if (!date.time) {
    Require(moment.hour == current.hour && moment.minute == current.minute &&
            moment.second == current.second);
    return;
  }
  Require(IsValidTime(date.time->hour, date.time->minute, date.time->second,
                      date.time->millisecond.value_or(0)));
  Require(moment.hour == date.time->hour && moment.minute == date.time->minute &&
          moment.second == date.time->second &&
          moment.millisecond == date.time->millisecond.value_or(0));
}

}  // namespace

void RunNameDateInput(std::span<const std::uint8_t> input) {
  // The split is made on the bytes, before any conversion, so pattern and name are each converted
  // on their own.
  const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
  const std::size_t split = bytes.find('\0');
  const bool has_pattern = split != std::string_view::npos;
  const std::u16string name =
      platform::PathFromNative(has_pattern ? bytes.substr(split + 1) : bytes);
  std::optional<NameDatePattern> pattern;
  std::u16string pattern_text;
  if (has_pattern) {
    pattern_text = platform::PathFromNative(bytes.substr(0, split));
    try {
      pattern.emplace(pattern_text);
    } catch (const EInvalidDatePattern&) {
      // A refused pattern is an answer too; the name is still read without it.
    }
  }
  if (pattern) CheckMatch(pattern_text, *pattern, name);
  const auto date = DateFromFileName(name, pattern ? &*pattern : nullptr);
  // With a pattern the date may still come from a layout, but 1980 to 2099 lies within 1601 to
  // 9999, so the wider range holds for both. A refused pattern leaves the layouts alone and the
  // narrow range applies.
  if (date) CheckDate(*date, pattern ? kPatternYears : kLayoutYears);
}

}  // namespace stampwise::testing
