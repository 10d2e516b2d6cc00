#pragma once
// The stored form of the settings: for each group its key and the table of its values, in the
// order they are written. Reading, writing and setting a value by its name all use these tables.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/records.h"

namespace stampwise {

inline constexpr std::u16string_view kProgramKey = u"\\Software\\Stampwise";
inline constexpr std::u16string_view kFileKey = u"\\Software\\Stampwise\\File Settings";
inline constexpr std::u16string_view kFileListKey = u"\\Software\\Stampwise\\File Settings\\List";
inline constexpr std::u16string_view kFolderKey = u"\\Software\\Stampwise\\Folder Settings";
inline constexpr std::u16string_view kFolderListKey =
    u"\\Software\\Stampwise\\Folder Settings\\List";
inline constexpr std::u16string_view kGlobalKey = u"\\Software\\Stampwise\\Global Settings";
inline constexpr std::u16string_view kLegacyKey = u"\\Software\\Brannoc's Software";
inline constexpr std::u16string_view kVersionValue = u"Version";
inline constexpr std::u16string_view kVersion = u"9.0 BETA 4";
// Name patterns are stored as "List0", "List1", ... in their "List" key.
inline constexpr std::u16string_view kListValuePrefix = u"List";

// A field of one of the record's time-stamp rows.
template <class Record, class T>
struct RowField {
  TStampRow Record::*row;
  T TStampRow::*field;
};

template <class Record, class T>
constexpr RowField<Record, T> InRow(TStampRow Record::*row, T TStampRow::*field) {
  return {row, field};
}

// The field a value is read into and written from; its type gives the value's kind:
// tri-states and numbers are integers, bool a flag, TDateTime a date, text a text.
template <class Record>
using StoredField = std::variant<TCheckBoxState Record::*, bool Record::*, std::int32_t Record::*,
                                 std::uint32_t Record::*, TDateTime Record::*,
                                 std::u16string Record::*, RowField<Record, bool>,
                                 RowField<Record, std::int32_t>, RowField<Record, TDateTime>>;

// The field of record that one alternative of a StoredField names.
template <class Record, class T>
T& FieldOf(Record& record, T Record::*member) {
  return record.*member;
}
template <class Record, class T>
const T& FieldOf(const Record& record, T Record::*member) {
  return record.*member;
}
template <class Record, class T>
T& FieldOf(Record& record, const RowField<Record, T>& member) {
  return (record.*member.row).*member.field;
}
template <class Record, class T>
const T& FieldOf(const Record& record, const RowField<Record, T>& member) {
  return (record.*member.row).*member.field;
}

// The choice list whose codes an integer value holds.
enum class CodeList {
  None,
  FileDateSource,
  FolderDateSource,
  FileNameCase,
  FolderNameCase,
  DateFilter,
  SizeFilter,
  SizeUnit
};

struct ChoiceEntry;
// The list of the codes; null for CodeList::None.
[[nodiscard]] const std::vector<ChoiceEntry>* CodesOf(CodeList codes);

template <class Record>
struct StoredValue {
  std::u16string_view name;
  StoredField<Record> field;
  CodeList codes = CodeList::None;
};

std::span<const StoredValue<TFile>> FileValues();
std::span<const StoredValue<TFileFilter>> FileFilterValues();  // written after FileValues()
std::span<const StoredValue<TFolder>> FolderValues();
std::span<const StoredValue<TFolderFilter>> FolderFilterValues();  // after FolderValues()
std::span<const StoredValue<TSettings>> SettingsValues();

}  // namespace stampwise
