#pragma once
// The seven choice lists: ordered entries of a text and a code. Records hold codes, never
// positions.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace stampwise {

// The codes of the lists' entries, as the records and the store hold them.

// Where a time-stamp row takes its value from. The file list offers 0 to 8, 15, 16 and 19; the
// folder list 0, 9 to 19.
enum class DateSource : std::int32_t {
  NoChanges = 0,
  FileTabCreated = 1,  // "Created value from File tab", likewise the next three
  FileTabModified = 2,
  FileTabAccessed = 3,
  FileTabPhoto = 4,
  FileCreated = 5,  // "Created date and time from file", likewise the next two
  FileModified = 6,
  FileAccessed = 7,
  JpegPhoto = 8,         // "Picture date and time from JPEG"
  FolderTabCreated = 9,  // "Created value from Folder tab", likewise the next two
  FolderTabModified = 10,
  FolderTabAccessed = 11,
  FolderCreated = 12,  // "Created date and time from folder", likewise the next two
  FolderModified = 13,
  FolderAccessed = 14,
  Offset = 15,
  Randomize = 16,
  NewestFile = 17,
  OldestFile = 18,
  NameDate = 19,  // "Date and time from the file name", in both lists
};

// The letter case of names; the folder list offers the whole-name entries 0, 30, 33 and 36.
enum class NameCase : std::int32_t {
  NoChanges = 0,
  NameUpper = 30,
  ExtUpper = 31,
  NameExtUpper = 32,
  NameLower = 33,
  ExtLower = 34,
  NameExtLower = 35,
  NameCapitalize = 36,
  ExtCapitalize = 37,
  NameExtCapitalize = 38,
};

// Which stamp a filter compares, and how: three entries for each stamp, in this order.
enum class DateFilter : std::int32_t {
  CreatedBetween = 50,
  CreatedBefore = 51,
  CreatedAfter = 52,
  ModifiedBetween = 53,
  ModifiedBefore = 54,
  ModifiedAfter = 55,
  AccessedBetween = 56,
  AccessedBefore = 57,
  AccessedAfter = 58,
};

enum class SizeFilter : std::int32_t { Between = 70, Smaller = 71, Greater = 72 };

enum class SizeUnit : std::int32_t { Bytes = 80, KBytes = 81, MBytes = 82 };

// The code of an entry, for comparing with a record's field.
template <typename Code>
requires std::is_enum_v<Code>
[[nodiscard]] constexpr std::int32_t CodeOf(Code code) { return static_cast<std::int32_t>(code); }

struct ChoiceEntry {
  std::int32_t code;
  std::u16string text;
};
using ChoiceList = std::vector<ChoiceEntry>;

struct ChoiceLists {
  ChoiceList FileDateSourceList;
  ChoiceList FolderDateSourceList;
  ChoiceList FileNameCaseList;
  ChoiceList FolderNameCaseList;
  ChoiceList DateFilterList;
  ChoiceList SizeFilterList;
  ChoiceList SizeUnitList;
};

// Built once at start-up, each text looked up by its message key when the entry is added.
void BuildChoiceLists();
// The lists; built on first use when start-up has not built them yet.
const ChoiceLists& Choices();

}  // namespace stampwise
