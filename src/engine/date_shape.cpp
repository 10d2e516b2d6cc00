/*
 * Turns a written date shape into a list of elements and reads names against it. ParseShape sorts
 * each run of equal characters into plain text, a field or "*" and refuses unusable sets of
 * fields. FitsAt then compares a stretch without "*" with a name and collects raw numbers, which
 * ReadDate checks and makes into a date. Parsing and matching share one table of field spellings,
 * so the width demanded in a pattern is also the number of digits read.
 */
#include "engine/date_shape.h"

#include <bitset>

#include "platform/text.h"

namespace stampwise {

namespace {

// No file system keeps a longer name, so a longer pattern can never match.
constexpr std::size_t kMaxPatternLength = 255;

struct FieldSpelling {
  char16_t letter;
  std::size_t width;
  std::string_view text;
};

// Indexed by DateField.
constexpr std::array<FieldSpelling, kDateFieldCount> kFieldSpellings{{
    {u'Y', 4, "YYYY"},
    {u'M', 2, "MM"},
    {u'D', 2, "DD"},
    {u'h', 2, "hh"},
    {u'm', 2, "mm"},
    {u's', 2, "ss"},
    {u'f', 3, "fff"},
}};

// The enumerators double as positions in the spelling table, the presence bits and FieldValues, so
// their order and the table's must stay the same.
constexpr std::size_t Index(DateField field) { return static_cast<std::size_t>(field); }

const FieldSpelling& SpellingOf(DateField field) { return kFieldSpellings[Index(field)]; }

// Case decides the field: M is the month and m the minute. In a user pattern f finds no field and
// so ends up as plain text.
std::optional<DateField> FieldOfLetter(char16_t letter, ShapeNotation notation) {
  for (std::size_t i = 0; i < kDateFieldCount; ++i) {
    const auto field = static_cast<DateField>(i);
    if (field == DateField::kMillisecond && notation != ShapeNotation::kLayout) continue;
    if (kFieldSpellings[i].letter == letter) return field;
  }
  return std::nullopt;
}

char16_t AsciiLowerChar(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// A lower-case letter that spells no time field belongs to a word, and so does a field run it
// touches: "Summer", "Session". Capitals and h, m, s stay free to stand beside fields, as in
// "YYYYMMDDThhmmss".
bool IsWordLetter(char16_t c) {
  return c >= u'a' && c <= u'z' && c != u'h' && c != u'm' && c != u's';
}

// Looks only at the characters directly before and after the run; an edge of the text counts as no
// neighbour. In "Summer" the u before "mm" is enough.
bool TouchesWord(std::u16string_view text, std::size_t position, std::size_t run) {
  return (position > 0 && IsWordLetter(text[position - 1])) ||
         (position + run < text.size() && IsWordLetter(text[position + run]));
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Each time field needs the next larger one, so that a reading never skips a unit.
void CheckFieldSet(std::u16string_view text, const std::bitset<kDateFieldCount>& present) {
  for (const DateField field : {DateField::kYear, DateField::kMonth, DateField::kDay}) {
    if (!present[Index(field)]) {
      throw EInvalidDatePattern(text, "it has no " + std::string(SpellingOf(field).text));
    }
  }
  // Starts at the minute, because the hour's larger neighbour, the day, is already required above.
  // With hh and ss but no mm, the message is "ss needs mm".
  for (std::size_t i = Index(DateField::kMinute); i < kDateFieldCount; ++i) {
    if (present[i] && !present[i - 1]) {
      throw EInvalidDatePattern(text, std::string(kFieldSpellings[i].text) + " needs " +
                                          std::string(kFieldSpellings[i - 1].text));
    }
  }
}

}  // namespace

EInvalidDatePattern::EInvalidDatePattern(std::u16string_view pattern, std::string_view reason)
    : std::runtime_error("'" + ToUtf8(pattern) +
                         "' is not a valid date pattern: " + std::string(reason)),
      pattern_(pattern) {}

Shape ParseShape(std::u16string_view text, ShapeNotation notation) {
  if (text.size() > kMaxPatternLength) {
    throw EInvalidDatePattern(
        text, "it is longer than " + std::to_string(kMaxPatternLength) + " characters");
  }
  Shape shape;
  std::bitset<kDateFieldCount> present;
  std::size_t position = 0;
  while (position < text.size()) {
    const char16_t c = text[position];
    // In a built-in layout the star falls through, matches no field letter and is stored as a
    // literal.
    if (c == u'*' && notation == ShapeNotation::kUserPattern) {
      shape.push_back({ShapeElement::Kind::kAnyRun});
      ++position;
      continue;
    }
    const auto field = FieldOfLetter(c, notation);
    // The run reaches to the next different character; when there is none, it reaches to the end
    // of the text.
    const std::size_t run_end = text.find_first_not_of(c, position);
    const std::size_t run =
        (run_end == std::u16string_view::npos ? text.size() : run_end) - position;
    // A single field letter is a letter of a word; a longer run is meant as a field unless it
    // stands inside a word of a user's pattern.
    if (!field || run == 1 ||
        (notation == ShapeNotation::kUserPattern && TouchesWord(text, position, run))) {
      // Literals are stored in lower case, and FitsAt folds the name's side to match. Only one
      // character is consumed, so the rest of the run is judged again: the second m of "Summer" is
      // then a run of one.
      shape.push_back({ShapeElement::Kind::kLiteral, AsciiLowerChar(c)});
      ++position;
      continue;
    }
    const FieldSpelling& spelling = SpellingOf(*field);
    if (run != spelling.width) {
      throw EInvalidDatePattern(text, "\"" + ToUtf8(text.substr(position, run)) +
                                          "\" is no field; the fields are YYYY, MM, DD, hh, mm "
                                          "and ss");
    }
    if (present[Index(*field)]) {
      throw EInvalidDatePattern(text, std::string(spelling.text) + " stands twice");
    }
    present.set(Index(*field));
    shape.push_back({ShapeElement::Kind::kField, 0, *field});
    position += run;
  }
  // Can only be checked once the whole text is read, since fields may stand in any order.
  CheckFieldSet(text, present);
  return shape;
}

// "YYYY-MM-DD" gives 4 + 1 + 2 + 1 + 2 = 10.
std::size_t FixedLength(std::span<const ShapeElement> run) {
  std::size_t length = 0;
  for (const ShapeElement& element : run) {
    length += element.kind == ShapeElement::Kind::kField ? SpellingOf(element.field).width : 1;
  }
  return length;
}

// Text left over after the run does not count against a fit, so the caller must check what
// follows. Fields are stored as they are read, and a failed fit can leave some of them in values.
bool FitsAt(std::span<const ShapeElement> run, std::u16string_view text, std::size_t at,
            FieldValues& values) {
  std::size_t position = at;
  for (const ShapeElement& element : run) {
    if (element.kind == ShapeElement::Kind::kLiteral) {
      if (position >= text.size() || AsciiLowerChar(text[position]) != element.literal) {
        return false;
      }
      ++position;
      continue;
    }
    const std::size_t width = SpellingOf(element.field).width;
    // The position is compared first because the subtraction is unsigned and would wrap if it lay
    // past the end.
    if (position > text.size() || text.size() - position < width) return false;
    int number = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const char16_t digit = text[position + i];
      if (!IsDigit(digit)) return false;
      // At most four digits are read, so the number stays within 9999.
      number = number * 10 + (digit - u'0');
    }
    values[Index(element.field)] = number;
    position += width;
  }
  return true;
}

std::optional<FileNameDate> ReadDate(const FieldValues& values, YearRange years, bool utc) {
  const auto& year = values[Index(DateField::kYear)];
  const auto& month = values[Index(DateField::kMonth)];
  const auto& day = values[Index(DateField::kDay)];
  // The presence tests come first, as the later ones dereference the values.
  if (!year || !month || !day || *year < years.first || *year > years.last ||
      !IsValidDate(*year, *month, *day)) {
    return std::nullopt;
  }
  FileNameDate date;
  date.year = *year;
  date.month = *month;
  date.day = *day;
  const auto& hour = values[Index(DateField::kHour)];
  // A date without an hour is returned with no time and with utc left false, whatever the caller
  // passed.
  if (!hour) return date;
  // Missing minutes and seconds count as 0, but missing milliseconds stay empty, so a name without
  // them differs from one that says 000.
  const NameClock clock{*hour, values[Index(DateField::kMinute)].value_or(0),
                        values[Index(DateField::kSecond)].value_or(0),
                        values[Index(DateField::kMillisecond)]};
  // An impossible time rejects the whole reading instead of keeping its date: 2024-01-31 with hour
  // 25 gives nothing.
  if (!IsValidTime(clock.hour, clock.minute, clock.second, clock.millisecond.value_or(0))) {
    return std::nullopt;
  }
  date.time = clock;
  date.utc = utc;
  return date;
}

}  // namespace stampwise
