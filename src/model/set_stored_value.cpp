/*
 * Turns one GROUP\NAME=VALUE text into a change of a settings record. SetStoredValue splits the
 * text and picks the group's tables; SetInTable finds the row with that name and has a FieldParser
 * convert the text by the type of the row's member. The lookups answer in three states: empty for
 * a name that is not there, false for a refused value with its message, true for a value written.
 * Parsing writes to copies of the records, which replace the caller's only after success.
 */
#include "model/set_stored_value.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "model/choice_lists.h"
#include "model/stored_listing.h"
#include "model/stored_values.h"
#include "platform/text.h"

namespace stampwise {

namespace {

bool SameName(std::u16string_view a, std::u16string_view b) {
  return AsciiLower(a) == AsciiLower(b);
}

// On a mismatch text stays as it was, so a caller may ignore the result when the prefix is
// optional.
bool ConsumePrefix(std::u16string_view& text, std::u16string_view prefix) {
  if (text.size() < prefix.size() || !SameName(text.substr(0, prefix.size()), prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::u16string Quoted(std::u16string_view text) { return u"\"" + std::u16string(text) + u"\""; }

// One character from 0x80 up refuses the whole text. Cutting it to a byte instead could make a
// digit of it: U+0131 would turn into '1'.
std::optional<std::string> Ascii(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c >= 0x80) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  return ascii;
}

template <class Number>
std::optional<Number> ParseNumber(std::u16string_view text) {
  const std::optional<std::string> ascii = Ascii(text);
  if (!ascii || ascii->empty()) return std::nullopt;
  const char* begin = ascii->data();
  const char* end = begin + ascii->size();
  // std::from_chars takes a minus sign but no plus, so a leading plus is skipped here and "+5"
  // gives 5.
  if (*begin == '+') ++begin;
  Number value{};
  const auto [stop, problem] = std::from_chars(begin, end, value);
  // The number must use up the whole text: "12a" stops at the a and is refused. So are a value too
  // large for Number and, when Number is unsigned, "-1".
  if (problem != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<TDateTime> ParseDate(std::u16string_view text) {
  const std::optional<std::string> ascii = Ascii(text);
  if (!ascii) return std::nullopt;
  CalendarTime time;
  // Filled only when text follows the seconds; the field count is then 7, which neither form below
  // accepts.
  char tail = 0;
  const int fields =
      std::sscanf(ascii->c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &time.year, &time.month, &time.day,
                  &time.hour, &time.minute, &time.second, &tail);
  // The widths in the format are upper limits, so the count alone is not enough: "2024-5-1" also
  // fills three fields, but its 8 characters fail the length test.
  const bool date_only = fields == 3 && ascii->size() == 10;
  const bool date_and_time = fields == 6 && ascii->size() == 19;
  if (!date_only && !date_and_time) return std::nullopt;
  return EncodeDateTime(time);
}

// A field without a choice list takes any value. Comparing in 64 bits lets signed and unsigned
// 32-bit fields share this check unchanged.
bool IsListedCode(CodeList codes, std::int64_t value) {
  const ChoiceList* list = CodesOf(codes);
  if (list == nullptr) return true;
  for (const ChoiceEntry& entry : *list) {
    if (entry.code == value) return true;
  }
  return false;
}

// Needs a codes value that has a list, since the pointer is not tested; Integer rules out None
// before it calls this or CodeMeanings.
std::u16string ListedCodes(CodeList codes) {
  std::u16string text;
  for (const ChoiceEntry& entry : *CodesOf(codes)) {
    if (!text.empty()) text.append(u", ");
    text.append(AsciiToU16(std::to_string(entry.code)));
  }
  return text;
}

// Each code with its meaning, in the language in use.
std::u16string CodeMeanings(CodeList codes) {
  std::u16string text;
  for (const ChoiceEntry& entry : *CodesOf(codes)) {
    // The colon leads because Fail appends this text directly after the quoted bad value.
    text.append(text.empty() ? u": " : u"; ");
    text.append(AsciiToU16(std::to_string(entry.code)) + u" " + entry.text);
  }
  return text;
}

// Gives the end of an error message: the near names joined by "or" with a question mark, or a
// pointer to the full listing when nothing is near.
std::u16string Suggestion(std::u16string_view path) {
  const std::vector<std::u16string> names = NearestStoredNames(path);
  std::u16string text;
  for (const std::u16string& name : names) {
    text += (text.empty() ? u"; did you mean " : u" or ") + Quoted(name);
  }
  return names.empty() ? u" (stampwise-run --list-settings shows them all)" : text + u"?";
}

// Parses text into field; the message says what was expected when it cannot.
class FieldParser {
 public:
  // Keeps a view of text and a reference to error, so both must outlive the parser. Only Fail
  // writes to error.
  FieldParser(std::u16string_view text, CodeList codes, std::u16string& error)
      : text_(text), codes_(codes), error_(error) {}

  // std::visit picks the overload by the member's type, so a new field type in the tables needs
  // its own overload here.
  bool operator()(TCheckBoxState& field) const {
    const std::optional<int> value = ParseNumber<int>(text_);
    if (!value || *value < 0 || *value > 2) return Fail(u"0, 1 or 2");
    field = static_cast<TCheckBoxState>(*value);
    return true;
  }
  // Compared as text, so "01" and "+1" are refused, though a tri-state field would take both as 1.
  bool operator()(bool& field) const {
    if (text_ != u"0" && text_ != u"1") return Fail(u"0 or 1");
    field = text_ == u"1";
    return true;
  }
  bool operator()(std::int32_t& field) const { return Integer(field); }
  bool operator()(std::uint32_t& field) const { return Integer(field); }
  bool operator()(TDateTime& field) const {
    const std::optional<TDateTime> value = ParseDate(text_);
    if (!value) return Fail(u"a date written YYYY-MM-DD HH:MM:SS");
    field = *value;
    return true;
  }
  bool operator()(std::u16string& field) const {
    field = std::u16string(text_);
    return true;
  }

 private:
  template <class Number>
  bool Integer(Number& field) const {
    const std::optional<Number> value = ParseNumber<Number>(text_);
    // A coded field gets the same message for text that is no number and for a number not in the
    // list: both name the codes and their meanings.
    if (codes_ != CodeList::None && (!value || !IsListedCode(codes_, *value))) {
      return Fail(u"one of the codes " + ListedCodes(codes_), CodeMeanings(codes_));
    }
    if (!value) {
      return Fail(std::numeric_limits<Number>::is_signed ? u"a whole number"
                                                         : u"a whole number of 0 or more");
    }
    field = *value;
    return true;
  }

  // Returns false so that an overload can return the call itself, before it has touched its field.
  [[nodiscard]] bool Fail(std::u16string expected, std::u16string_view after = {}) const {
    error_ = u"expected " + std::move(expected) + u", not " + Quoted(text_) + std::u16string(after);
    return false;
  }

  std::u16string_view text_;
  CodeList codes_;
  std::u16string& error_;
};

template <class Record>
std::optional<bool> SetInTable(std::span<const StoredValue<Record>> values,
                               std::u16string_view name, std::u16string_view text, Record& record,
                               std::u16string& error) {
  // The first row with a matching name decides. An empty result lets the caller go on to another
  // table.
  for (const StoredValue<Record>& value : values) {
    if (!SameName(value.name, name)) continue;
    const FieldParser parser(text, value.codes, error);
    return std::visit([&](auto member) { return parser(FieldOf(record, member)); }, value.field);
  }
  return std::nullopt;
}

bool SetPattern(std::u16string_view name, std::u16string_view text, TStringList& patterns,
                std::u16string& error) {
  std::u16string_view number = name;
  const std::optional<std::size_t> position =
      ConsumePrefix(number, kListValuePrefix) ? ParseNumber<std::size_t>(number) : std::nullopt;
  // The position may equal the size but not pass it: with two patterns, List0 and List1 replace,
  // List2 appends and List3 is refused because it would leave a gap. The plus is ruled out here
  // because ParseNumber would skip it and take List+1 as List1.
  if (!position || number.empty() || number.front() == u'+' || *position > patterns.size()) {
    error = u"name patterns are List0, List1, ... without gaps; the next one is List" +
            AsciiToU16(std::to_string(patterns.size()));
    return false;
  }
  if (*position == patterns.size()) {
    patterns.emplace_back(text);
  } else {
    patterns[*position] = std::u16string(text);
  }
  return true;
}

template <class Record, class Filter>
std::optional<bool> SetInGroup(std::span<const StoredValue<Record>> values,
                               std::span<const StoredValue<Filter>> filter_values,
                               std::u16string_view name, std::u16string_view text, Record& record,
                               std::u16string& error) {
  // Works on a copy of the view, so name is still whole for the tables when the prefix is absent.
  std::u16string_view pattern = name;
  if (ConsumePrefix(pattern, u"List\\")) {
    return SetPattern(pattern, text, record.Filter.NameList, error);
  }
  // A refused value also ends the search here, as the optional then holds false; going on would
  // replace its message with one about an unknown name.
  if (std::optional<bool> done = SetInTable(values, name, text, record, error)) return done;
  return SetInTable(filter_values, name, text, record.Filter, error);
}

}  // namespace

bool SetStoredValue(std::u16string_view assignment, TSettings& settings, TFolder& folders,
                    TFile& files, std::u16string& error) {
  // Splits at the first equals sign, so the value may contain more of them.
  const std::size_t equals = assignment.find(u'=');
  if (equals == std::u16string_view::npos) {
    error = Quoted(assignment) + u": expected GROUP\\NAME=VALUE, e.g. File Settings\\Hidden=1";
    return false;
  }
  std::u16string_view path = assignment.substr(0, equals);
  const std::u16string_view text = assignment.substr(equals + 1);
  if (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  ConsumePrefix(path, u"Software\\Stampwise\\");
  const std::size_t split = path.find(u'\\');
  const std::u16string_view group = path.substr(0, split);
  // Without a backslash the whole path is the group and the name is empty. The test is needed
  // because npos + 1 wraps to 0 and would make the whole path the name as well.
  const std::u16string_view name =
      split == std::u16string_view::npos ? std::u16string_view() : path.substr(split + 1);

  // Work on copies so that a refused value changes nothing.
  TSettings new_settings = settings;
  TFolder new_folders = folders;
  TFile new_files = files;
  std::optional<bool> done;
  std::u16string problem;
  if (SameName(group, u"File Settings")) {
    done = SetInGroup(FileValues(), FileFilterValues(), name, text, new_files, problem);
  } else if (SameName(group, u"Folder Settings")) {
    done = SetInGroup(FolderValues(), FolderFilterValues(), name, text, new_folders, problem);
  } else if (SameName(group, u"Global Settings")) {
    done = SetInTable(SettingsValues(), name, text, new_settings, problem);
  } else {
    error = Quoted(group) +
            u" is not a settings group (File Settings, Folder Settings or Global Settings)" +
            Suggestion(path);
    return false;
  }
  if (!done) {
    error = Quoted(path) + u" is not a stored setting" + Suggestion(path);
    return false;
  }
  if (!*done) {
    error = Quoted(path) + u": " + problem;
    return false;
  }
  // At most one copy differs from its original, so moving all three is the same as moving the one
  // that changed.
  settings = std::move(new_settings);
  folders = std::move(new_folders);
  files = std::move(new_files);
  return true;
}

}  // namespace stampwise
