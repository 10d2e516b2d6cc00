/*
 * Turns the named options of a command line into assignment strings such as "File
 * Settings\Hidden=1". NamedAssignments feeds the choices in order to one AssignmentBuilder, which
 * collects pairs for files and for folders apart and throws UsageError once a value fits no form
 * or contradicts an earlier choice. Result then writes the list: first the date rows on "No
 * changes", then each group's walk and filter pairs, then its changes, so the pairs of a named row
 * follow its resting ones. State carries over between choices, because offsets, pattern kind and
 * scope are checked against earlier options.
 */
#include "app/run/named_settings.h"

#include <array>
#include <charconv>
#include <optional>

#include "app/run/options.h"
#include "model/choice_lists.h"
#include "model/constants.h"
#include "model/stored_listing.h"
#include "platform/calendar.h"
#include "platform/text.h"

namespace stampwise::run {

namespace {

constexpr std::u16string_view kFileGroup = u"File Settings\\";
constexpr std::u16string_view kFolderGroup = u"Folder Settings\\";

// The date rows of each kind; a row no option names stays on "No changes".
constexpr std::array<std::u16string_view, 4> kFileRows = {u"Created", u"Modified", u"Accessed",
                                                          u"Photo"};
constexpr std::array<std::u16string_view, 3> kFolderRows = {u"Created", u"Modified", u"Accessed"};

// Another stamp of the item as the source of a row; NoChanges where folders lack the source.
struct StampSource {
  std::string_view word;
  std::u16string_view row;  // the row it is: a row is never its own source
  DateSource file_code;
  DateSource folder_code;
};
// With --modified photo the file row gets the code of JpegPhoto, while the folder row is skipped
// and stays on "No changes". The empty row of filename equals no stamp option's row, so the name
// can be a source for each of them.
constexpr std::array<StampSource, 5> kStampSources = {{
    {"created", u"Created", DateSource::FileCreated, DateSource::FolderCreated},
    {"modified", u"Modified", DateSource::FileModified, DateSource::FolderModified},
    {"accessed", u"Accessed", DateSource::FileAccessed, DateSource::FolderAccessed},
    {"photo", u"Photo", DateSource::JpegPhoto, DateSource::NoChanges},
    {"filename", u"", DateSource::NameDate, DateSource::NameDate},
}};

// A folder's name is one whole name: NoChanges where folders lack the case.
struct CaseWord {
  std::string_view word;
  NameCase file_code;
  NameCase folder_code;
};
// The plain words cover name and extension for files but only the name for folders. The ext- words
// have no folder code, so --case ext-upper adds a file pair only.
constexpr std::array<CaseWord, 9> kCaseWords = {{
    {"upper", NameCase::NameExtUpper, NameCase::NameUpper},
    {"lower", NameCase::NameExtLower, NameCase::NameLower},
    {"capitalize", NameCase::NameExtCapitalize, NameCase::NameCapitalize},
    {"name-upper", NameCase::NameUpper, NameCase::NameUpper},
    {"name-lower", NameCase::NameLower, NameCase::NameLower},
    {"name-capitalize", NameCase::NameCapitalize, NameCase::NameCapitalize},
    {"ext-upper", NameCase::ExtUpper, NameCase::NoChanges},
    {"ext-lower", NameCase::ExtLower, NameCase::NoChanges},
    {"ext-capitalize", NameCase::ExtCapitalize, NameCase::NoChanges},
}};

// Signed amounts per unit, not normalized. Comparison goes field by field, so +90m (minute 90) and
// +1h30m (hour 1, minute 30) count as different.
struct Offsets {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const Offsets&) const = default;
};

// An offset's units, longest spelling first where one begins another.
struct OffsetUnit {
  std::string_view suffix;
  int Offsets::*field;
};

// The search takes the first suffix that fits, so mo and min must stand before m; otherwise +2mo
// would read as two minutes and a stray o, and be refused.
constexpr std::array<OffsetUnit, 7> kOffsetUnits = {{
    {"mo", &Offsets::month},
    {"min", &Offsets::minute},
    {"y", &Offsets::year},
    {"d", &Offsets::day},
    {"h", &Offsets::hour},
    {"m", &Offsets::minute},
    {"s", &Offsets::second},
}};

// "+2h", "-1d3h", "+1y2mo", "+90m": a sign, then numbers each with its unit.
std::optional<Offsets> ParseOffset(std::string_view text) {
  // The sign keeps offsets apart from dates, which begin with a digit. Sign, digit and unit need
  // at least three characters.
  if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  // One sign governs the whole text: -1d3h gives day -1 and hour -3.
  const int sign = text[0] == '-' ? -1 : 1;
  text.remove_prefix(1);
  Offsets offsets;
  while (!text.empty()) {
    int number = 0;
    const auto [stop, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Besides a missing number this catches one too large for int, which from_chars reports as out
    // of range.
    if (problem != std::errc() || stop == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    const OffsetUnit* unit = nullptr;
    for (const OffsetUnit& candidate : kOffsetUnits) {
      if (text.starts_with(candidate.suffix)) {
        unit = &candidate;
        break;
      }
    }
    // Refuses an unknown unit and a field that already holds a nonzero amount: +5m3min fails,
    // since both spellings fill the minute field.
    if (unit == nullptr || offsets.*(unit->field) != 0) return std::nullopt;
    offsets.*(unit->field) = sign * number;
    text.remove_prefix(unit->suffix.size());
  }
  return offsets;
}

// An entered stamp. The text holds a full date and time even when only one part was typed; the
// flags say which part was.
struct EnteredValue {
  std::u16string text;  // as the store writes a date
  bool date = false;
  bool time = false;
};

// The numbers of text when it has the shape of shape, in which 'n' stands for a digit.
std::optional<std::vector<int>> Numbers(std::string_view text, std::string_view shape) {
  // Equal length fixes the digit count of each field, so 2021-7-4 is refused and no number
  // outgrows the digits of its shape.
  if (text.size() != shape.size()) return std::nullopt;
  std::vector<int> numbers;
  bool in_number = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (shape[i] != 'n') {
      if (text[i] != shape[i]) return std::nullopt;
      in_number = false;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // The first digit after a separator opens a new number: 2021-07-04 against nnnn-nn-nn yields
    // 2021, 7 and 4.
    if (!in_number) numbers.push_back(0);
    numbers.back() = numbers.back() * 10 + (text[i] - '0');
    in_number = true;
  }
  return numbers;
}

// "2021-07-04 09:15:00" (or with 'T', or without seconds), "2021-07-04" (the date part alone)
// and "09:15[:00]" (the time of day alone).
std::optional<EnteredValue> ParseEntered(std::string_view text) {
  // Parts not typed come from here: a time alone keeps the date of StartTime, and a date alone
  // gets midnight.
  CalendarTime time = DecodeDateTime(StartTime());
  time.hour = time.minute = time.second = time.millisecond = 0;
  EnteredValue value;
  std::string_view date_part = text;
  std::string_view time_part;
  // A space or T splits date from time; failing that, a colon marks a time alone, and other text
  // is tried as a date.
  if (const std::size_t split = text.find_first_of(" T"); split != std::string_view::npos) {
    date_part = text.substr(0, split);
    time_part = text.substr(split + 1);
  } else if (text.find(':') != std::string_view::npos) {
    date_part = {};
    time_part = text;
  }
  if (!date_part.empty()) {
    const auto date = Numbers(date_part, "nnnn-nn-nn");
    if (!date) return std::nullopt;
    time.year = (*date)[0];
    time.month = (*date)[1];
    time.day = (*date)[2];
    value.date = true;
  }
  if (!time_part.empty()) {
    auto clock = Numbers(time_part, "nn:nn:nn");
    if (!clock) clock = Numbers(time_part, "nn:nn");
    if (!clock) return std::nullopt;
    time.hour = (*clock)[0];
    time.minute = (*clock)[1];
    time.second = clock->size() > 2 ? (*clock)[2] : 0;
    value.time = true;
  }
  const std::optional<TDateTime> encoded = EncodeDateTime(time);
  // Numbers checks only digits, so 24:00 or 09:75 gets this far and is refused by the clock
  // limits. An empty result from EncodeDateTime refuses the value as well.
  if (time.hour > 23 || time.minute > 59 || time.second > 59 || !encoded) return std::nullopt;
  value.text = StoredDateText(*encoded);
  return value;
}

std::u16string Number(int value) { return AsciiToU16(std::to_string(value)); }

template <typename ListCode>
std::u16string Code(ListCode code) {
  return Number(CodeOf(code));
}

// The assignments of one group, kept apart by what they are for: a change of the items (left
// out by --files-only or --folders-only) or the walk and its filter.
struct GroupAssignments {
  std::vector<std::u16string> changes;
  std::vector<std::u16string> walk;
  int patterns = 0;
};

// Gathers the pairs of one command line. Apply must see every choice before Result is called:
// --files-only may come after the changes it drops, so the scope takes effect only on output.
class AssignmentBuilder {
 public:
  void Apply(const NamedChoice& choice) {
    const OptionSpec& option = *choice.option;
    switch (option.kind) {
      // The comparison uses the table's main name, so -r, which leads to the same entry, is
      // covered too.
      case OptionKind::Setting:
        // -r only steers the walk; every other fixed setting changes items.
        AddPairs(file_, option.file, option.name == "--recursive");
        AddPairs(folder_, option.folder, option.name == "--recursive");
        break;
      case OptionKind::Stamp: ApplyStamp(option, choice.value); break;
      case OptionKind::NameCase: ApplyCase(option, choice.value); break;
      case OptionKind::Include:
      case OptionKind::Exclude:
        // The same kind may repeat, but include or exclude is one setting for the whole pattern
        // list of a group.
        if (pattern_kind_ && *pattern_kind_ != option.kind) {
          throw UsageError("give either --include or --exclude patterns, not both");
        }
        pattern_kind_ = option.kind;
        AddPattern(file_, option.file, choice.value);
        AddPattern(folder_, option.folder, choice.value);
        break;
      case OptionKind::FilesOnly:
      case OptionKind::FoldersOnly:
        if (scope_ && *scope_ != option.kind) {
          throw UsageError("give --files-only or --folders-only, not both");
        }
        scope_ = option.kind;
        break;
      default: break;
    }
  }

  [[nodiscard]] std::vector<std::u16string> Result() const {
    std::vector<std::u16string> all;
    // Two pairs for each of four file rows and three folder rows: the list opens with these 14
    // even when there are no choices.
    for (const std::u16string_view row : kFileRows) NoChanges(all, kFileGroup, row);
    for (const std::u16string_view row : kFolderRows) NoChanges(all, kFolderGroup, row);
    // An empty scope_ differs from either kind, so without a scope option both groups keep their
    // changes.
    Append(all, kFileGroup, file_, scope_ != OptionKind::FoldersOnly);
    Append(all, kFolderGroup, folder_, scope_ != OptionKind::FilesOnly);
    return all;
  }

 private:
  static void NoChanges(std::vector<std::u16string>& all, std::u16string_view group,
                        std::u16string_view row) {
    all.push_back(std::u16string(group) + std::u16string(row) + u"Toggle=1");
    all.push_back(std::u16string(group) + std::u16string(row) + u"List=" +
                  Code(DateSource::NoChanges));
  }

  static void Append(std::vector<std::u16string>& all, std::u16string_view group,
                     const GroupAssignments& assignments, bool with_changes) {
    // Walk pairs go out even for a group whose changes are dropped: --files-only -r still needs
    // Folder Settings\SubDir=1 to reach the files in sub-folders.
    for (const std::u16string& pair : assignments.walk) all.push_back(std::u16string(group) + pair);
    if (!with_changes) return;
    for (const std::u16string& pair : assignments.changes) {
      all.push_back(std::u16string(group) + pair);
    }
  }

  // "!Name=1;!NameInclude=0" splits into two pairs; an empty text, as on the file side of
  // --recursive, adds none.
  static void AddPairs(GroupAssignments& group, std::u16string_view pairs, bool walk) {
    while (!pairs.empty()) {
      const std::size_t end = pairs.find(u';');
      (walk ? group.walk : group.changes).emplace_back(pairs.substr(0, end));
      pairs = end == std::u16string_view::npos ? std::u16string_view() : pairs.substr(end + 1);
    }
  }

  // Each pattern repeats the option's fixed pairs and takes the group's next index, counted from
  // 0: a second pattern *.bak becomes List\List1=*.bak. Filed as walk pairs, patterns survive
  // --files-only and --folders-only in both groups.
  static void AddPattern(GroupAssignments& group, std::u16string_view pairs,
                         const std::string& pattern) {
    if (pattern.empty()) throw UsageError("an empty pattern matches nothing");
    AddPairs(group, pairs, true);
    group.walk.push_back(u"List\\List" + Number(group.patterns++) + u"=" + FromUtf8(pattern));
  }

  void ApplyCase(const OptionSpec& option, const std::string& word) {
    for (const CaseWord& entry : kCaseWords) {
      // Letter case is ignored here, so --case Upper works; the words of the stamp options must
      // match exactly.
      if (AsciiLower(FromUtf8(entry.word)) != AsciiLower(FromUtf8(word))) continue;
      file_.changes.push_back(std::u16string(option.file) + u"=" + Code(entry.file_code));
      if (entry.folder_code != NameCase::NoChanges) {
        folder_.changes.push_back(std::u16string(option.folder) + u"=" + Code(entry.folder_code));
      }
      return;
    }
    std::string words;
    for (const CaseWord& entry : kCaseWords) {
      words += (words.empty() ? "" : ", ") + std::string(entry.word);
    }
    throw UsageError("--case " + word + ": the case is one of " + words);
  }

  // Tries the value as a source word, then as an offset, then as a date or time, and throws if
  // none fits. An option with an empty folder name, as --photo-date has, sets rows for files only.
  void ApplyStamp(const OptionSpec& option, const std::string& value) {
    const std::string what = std::string(option.name) + " " + value;
    for (const StampSource& source : kStampSources) {
      if (source.word != value) continue;
      if (source.row == option.file) throw UsageError(what + ": a stamp is never its own source");
      Row(file_, option.file, {u"Toggle=1", u"List=" + Code(source.file_code)});
      if (!option.folder.empty() && source.folder_code != DateSource::NoChanges) {
        Row(folder_, option.folder, {u"Toggle=1", u"List=" + Code(source.folder_code)});
      }
      return;
    }
    if (const std::optional<Offsets> offsets = ParseOffset(value)) {
      // The row itself only points to the offset as its source; the amounts go in separately
      // through UseOffsets.
      UseOffsets(*offsets, what);
      Row(file_, option.file, {u"Toggle=1", u"List=" + Code(DateSource::Offset)});
      if (!option.folder.empty()) {
        Row(folder_, option.folder, {u"Toggle=1", u"List=" + Code(DateSource::Offset)});
      }
      return;
    }
    if (const std::optional<EnteredValue> entered = ParseEntered(value)) {
      // Toggle=0 goes with a typed Value, where Toggle=1 goes with a List code. Date and Time say
      // which half was typed: 09:15 gives Date=0 and Time=1.
      const std::vector<std::u16string> pairs = {u"Toggle=0", u"Value=" + entered->text,
                                                 u"Date=" + Number(entered->date ? 1 : 0),
                                                 u"Time=" + Number(entered->time ? 1 : 0)};
      Row(file_, option.file, pairs);
      if (!option.folder.empty()) Row(folder_, option.folder, pairs);
      return;
    }
    throw UsageError(
        what + ": expected a date and time (2021-07-04 09:15:00, 2021-07-04 or " + "09:15), " +
        (option.file == u"Photo" ? "" : "photo, ") +
        "created, modified, accessed, filename, or an offset such as +2h, -1d3h or +1y2mo " +
        "(units y, mo, d, h, m, s)");
  }

  static void Row(GroupAssignments& group, std::u16string_view row,
                  const std::vector<std::u16string>& pairs) {
    group.changes.push_back(u"DateTime=1");
    for (const std::u16string& pair : pairs) group.changes.push_back(std::u16string(row) + pair);
  }

  // The settings hold one set of offsets, shared by every row of files and of folders.
  void UseOffsets(const Offsets& offsets, const std::string& what) {
    // Repeating one offset is allowed, as in --modified +2h --created +2h. On a conflict
    // offsets_from_ lets the message name the earlier option.
    if (offsets_ && *offsets_ != offsets) {
      throw UsageError(what + ": every row shifted by an offset takes the same one (" +
                       offsets_from_ + " gives another); the settings hold one set of offsets");
    }
    offsets_ = offsets;
    offsets_from_ = what;
    // All six amounts are written, zeros included, so a unit that was not typed is stated as 0 and
    // does not rest on a default.
    const std::pair<const char16_t*, int> values[] = {
        {u"OffsetYear", offsets.year},     {u"OffsetMonth", offsets.month},
        {u"OffsetDay", offsets.day},       {u"OffsetHour", offsets.hour},
        {u"OffsetMinute", offsets.minute}, {u"OffsetSecond", offsets.second}};
    for (const auto& [name, number] : values) {
      file_.changes.push_back(std::u16string(name) + u"=" + Number(number));
      folder_.changes.push_back(std::u16string(name) + u"=" + Number(number));
    }
  }

  GroupAssignments file_;
  GroupAssignments folder_;
  std::optional<Offsets> offsets_;
  std::string offsets_from_;
  std::optional<OptionKind> pattern_kind_;
  std::optional<OptionKind> scope_;
};

}  // namespace

// Pairs of a later option follow those of an earlier one within the same group and category. Each
// choice needs a non-null option pointer, since Apply dereferences it.
std::vector<std::u16string> NamedAssignments(const std::vector<NamedChoice>& choices) {
  AssignmentBuilder builder;
  for (const NamedChoice& choice : choices) builder.Apply(choice);
  return builder.Result();
}

}  // namespace stampwise::run
