/*
 * Writes settings as the text that SetStoredValue takes. ListStoredSettings walks the value
 * tables, and std::visit hands each field to the ValueText overload for its type, which gives both
 * kind and text. NearestStoredNames makes the same listing from default records, just for the
 * names. Dates are put together in a fixed buffer by StoredDateUtf8Chars, and the two string forms
 * are made from that.
 */
#include "model/stored_listing.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

#include "model/nearest_names.h"
#include "platform/calendar.h"
#include "platform/text.h"

namespace stampwise {

namespace {

// SetStoredValue compares with its own literals of these three names. Change both together, or
// listed paths can no longer be set.
constexpr std::u16string_view kFileGroup = u"File Settings";
constexpr std::u16string_view kFolderGroup = u"Folder Settings";
constexpr std::u16string_view kGlobalGroup = u"Global Settings";

// value as printf's "%0*d" writes it: at least width characters, a minus sign among them.
void AppendPadded(StoredDateChars& text, int value, int width) {
  constexpr int kBase = 10;
  // Widened before the sign is turned, because the smallest int has no positive counterpart in
  // int.
  auto magnitude = static_cast<unsigned>(value < 0 ? -static_cast<long long>(value) : value);
  // digits10 counts the digits that fit for any number, 9 for a 32-bit unsigned; its largest
  // value, 4294967295, needs one more.
  std::array<char, std::numeric_limits<unsigned>::digits10 + 1> reversed{};
  std::size_t count = 0;
  // Runs at least once, so that 0 still gives one digit.
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % kBase);
    magnitude /= kBase;
  } while (magnitude != 0);
  if (value < 0) {
    text.Put('-');
    // The sign takes one place of the width: -5 at width 4 becomes "-005".
    --width;
  }
  for (int missing = width - static_cast<int>(count); missing > 0; --missing) text.Put('0');
  while (count > 0) text.Put(reversed[--count]);
}

// Holds for 0 to 9 only; callers split larger numbers first.
char Digit(int value) { return static_cast<char>('0' + value); }

// Both visitor and result: AddTable calls an empty one with the field and gets a filled one back.
// The overloads must cover each type the tables point at.
struct ValueText {
  StoredKind kind;
  std::u16string text;

  ValueText operator()(TCheckBoxState value) const { return {StoredKind::TriState, Number(value)}; }
  ValueText operator()(bool value) const { return {StoredKind::Flag, value ? u"1" : u"0"}; }
  ValueText operator()(std::int32_t value) const { return {StoredKind::Integer, Number(value)}; }
  ValueText operator()(std::uint32_t value) const { return {StoredKind::Integer, Number(value)}; }
  ValueText operator()(TDateTime value) const { return {StoredKind::Date, StoredDateText(value)}; }
  ValueText operator()(const std::u16string& value) const { return {StoredKind::Text, value}; }

  template <class Integer>
  static std::u16string Number(Integer value) {
    // Going through long long gives enum, signed and unsigned fields one path, and the largest
    // 32-bit unsigned value stays positive.
    return AsciiToU16(std::to_string(static_cast<long long>(value)));
  }
};

template <class Record>
void AddTable(std::vector<StoredSetting>& out, std::u16string_view group,
              std::span<const StoredValue<Record>> values, const Record& record) {
  for (const StoredValue<Record>& value : values) {
    const ValueText text = std::visit(
        [&](const auto& member) { return ValueText{}(FieldOf(record, member)); }, value.field);
    out.push_back({std::u16string(group) + u"\\" + std::u16string(value.name), text.kind,
                   value.codes, text.text});
  }
}

// Numbers run from 0 without gaps, so setting the listed paths in order on an empty list appends
// each pattern in turn.
void AddPatterns(std::vector<StoredSetting>& out, std::u16string_view group,
                 const TStringList& patterns) {
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    out.push_back({std::u16string(group) + u"\\List\\" + std::u16string(kListValuePrefix) +
                       AsciiToU16(std::to_string(i)),
                   StoredKind::Text, CodeList::None, patterns[i]});
  }
}

// Cuts at the first backslash only: "File Settings\List\List0" gives "List\List0".
std::u16string_view NamePart(std::u16string_view path) {
  const std::size_t split = path.find(u'\\');
  return split == std::u16string_view::npos ? path : path.substr(split + 1);
}

}  // namespace

std::vector<StoredSetting> ListStoredSettings(const TSettings& settings, const TFolder& folders,
                                              const TFile& files) {
  std::vector<StoredSetting> out;
  AddTable(out, kFileGroup, FileValues(), files);
  AddTable(out, kFileGroup, FileFilterValues(), files.Filter);
  AddPatterns(out, kFileGroup, files.Filter.NameList);
  AddTable(out, kFolderGroup, FolderValues(), folders);
  AddTable(out, kFolderGroup, FolderFilterValues(), folders.Filter);
  AddPatterns(out, kFolderGroup, folders.Filter.NameList);
  AddTable(out, kGlobalGroup, SettingsValues(), settings);
  return out;
}

std::vector<std::u16string> NearestStoredNames(std::u16string_view path) {
  // The whole name, or the name alone when no group was given.
  const bool with_group = path.find(u'\\') != std::u16string_view::npos;
  std::vector<NameCandidate> candidates;
  // Default records will do, as only the paths are used. Each candidate carries the full path even
  // when just the name part is compared, so the group is not lost.
  for (const StoredSetting& setting : ListStoredSettings({}, {}, {})) {
    candidates.push_back(
        {with_group ? setting.path : std::u16string(NamePart(setting.path)), setting.path});
  }
  return NearestNames(with_group ? path : NamePart(path), candidates);
}

StoredDateChars StoredDateUtf8Chars(TDateTime value) {
  const CalendarTime time = DecodeDateTime(value);
  const std::pair<char, int> parts[] = {
      {'-', time.month}, {'-', time.day}, {' ', time.hour}, {':', time.minute}, {':', time.second}};
  // "%04d-%02d-%02d %02d:%02d:%02d" without the formatter, and without a string, which cost a
  // run more than the rest of its line.
  StoredDateChars text;
  constexpr int kLargestYear = 9999;
  constexpr int kLargestPart = 99;
  // Digit needs parts within these limits. A single part outside, such as the year 10000, sends
  // the whole date through AppendPadded, for which the buffer has room at any int.
  const bool in_width = time.year >= 0 && time.year <= kLargestYear &&
                        std::all_of(std::begin(parts), std::end(parts), [](const auto& part) {
                          return part.second >= 0 && part.second <= kLargestPart;
                        });
  if (!in_width) {
    AppendPadded(text, time.year, 4);
    for (const auto& [separator, part] : parts) {
      text.Put(separator);
      AppendPadded(text, part, 2);
    }
    return text;
  }
  // Every part fits its width: its digits, and no more.
  constexpr int kBase = 10;
  // For 2024 the four steps give 2, 0, 2 and 4; in the loop below a 5 becomes "05" in the same
  // way.
  text.Put(Digit(time.year / (kBase * kBase * kBase)));
  text.Put(Digit(time.year / (kBase * kBase) % kBase));
  text.Put(Digit(time.year / kBase % kBase));
  text.Put(Digit(time.year % kBase));
  for (const auto& [separator, part] : parts) {
    text.Put(separator);
    text.Put(Digit(part / kBase));
    text.Put(Digit(part % kBase));
  }
  return text;
}

std::string StoredDateUtf8(TDateTime value) {
  // The buffer is a temporary and View points into it, so the text is copied before the statement
  // ends.
  return std::string(StoredDateUtf8Chars(value).View());
}

std::u16string StoredDateText(TDateTime value) { return AsciiToU16(StoredDateUtf8(value)); }

}  // namespace stampwise
