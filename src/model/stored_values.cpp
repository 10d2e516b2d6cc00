/*
 * Ties each stored name to the record member that holds its value, so that listing and setting
 * work from the same rows. A row has a name, a member, given directly or through InRow for a field
 * inside a date row, and for some fields a tag for the choice list of its codes.
 * ListStoredSettings and SetStoredValue fetch the tables as spans from the functions at the end
 * and reach the field with FieldOf. CodesOf turns a row's tag into the list itself.
 */
#include "model/stored_values.h"

#include <array>

#include "model/choice_lists.h"

namespace stampwise {

namespace {

using enum CodeList;

// The name is what users and listings see, and it need not match the member: CreatedValue is
// Created.DT, and NameDatePattern is DatePattern. Renaming a member is therefore harmless, while
// changing a string makes SetStoredValue refuse the old name. NameList holds a code for
// FileNameCase here and is not the pattern list, which is Filter.NameList. The row count is
// written out and must follow each change: one row too many does not compile, but the language
// fills missing rows with value-initialised ones. Row order is listing order.
constexpr std::array<StoredValue<TFile>, 53> kFileValues = {{
    {u"ReadOnly", &TFile::readonly},
    {u"Hidden", &TFile::Hidden},
    {u"Archive", &TFile::Archive},
    {u"System", &TFile::System},
    {u"Compress", &TFile::Compress},
    {u"Index", &TFile::index},
    {u"NameList", &TFile::NameList, FileNameCase},
    {u"DateTime", &TFile::DateTime},
    {u"CreatedValue", InRow(&TFile::Created, &TStampRow::DT)},
    {u"CreatedTime", InRow(&TFile::Created, &TStampRow::Time)},
    {u"CreatedDate", InRow(&TFile::Created, &TStampRow::Date)},
    {u"CreatedToggle", InRow(&TFile::Created, &TStampRow::Toggle)},
    {u"CreatedList", InRow(&TFile::Created, &TStampRow::List), FileDateSource},
    {u"ModifiedValue", InRow(&TFile::Modified, &TStampRow::DT)},
    {u"ModifiedTime", InRow(&TFile::Modified, &TStampRow::Time)},
    {u"ModifiedDate", InRow(&TFile::Modified, &TStampRow::Date)},
    {u"ModifiedToggle", InRow(&TFile::Modified, &TStampRow::Toggle)},
    {u"ModifiedList", InRow(&TFile::Modified, &TStampRow::List), FileDateSource},
    {u"AccessedValue", InRow(&TFile::Accessed, &TStampRow::DT)},
    {u"AccessedTime", InRow(&TFile::Accessed, &TStampRow::Time)},
    {u"AccessedDate", InRow(&TFile::Accessed, &TStampRow::Date)},
    {u"AccessedToggle", InRow(&TFile::Accessed, &TStampRow::Toggle)},
    {u"AccessedList", InRow(&TFile::Accessed, &TStampRow::List), FileDateSource},
    {u"PhotoValue", InRow(&TFile::Photo, &TStampRow::DT)},
    {u"PhotoTime", InRow(&TFile::Photo, &TStampRow::Time)},
    {u"PhotoDate", InRow(&TFile::Photo, &TStampRow::Date)},
    {u"PhotoToggle", InRow(&TFile::Photo, &TStampRow::Toggle)},
    {u"PhotoList", InRow(&TFile::Photo, &TStampRow::List), FileDateSource},
    {u"MaskDay", &TFile::MaskDay},
    {u"MaskMonth", &TFile::MaskMonth},
    {u"MaskYear", &TFile::MaskYear},
    {u"MaskHour", &TFile::MaskHour},
    {u"MaskMinute", &TFile::MaskMinute},
    {u"MaskSecond", &TFile::MaskSecond},
    {u"RandomDateMin", &TFile::RandomDateMin},
    {u"RandomDateMax", &TFile::RandomDateMax},
    {u"RandomTimeMin", &TFile::RandomTimeMin},
    {u"RandomTimeMax", &TFile::RandomTimeMax},
    {u"RandomStrict", &TFile::RandomStrict},
    {u"OffsetYear", &TFile::OffsetYear},
    {u"OffsetMonth", &TFile::OffsetMonth},
    {u"OffsetDay", &TFile::OffsetDay},
    {u"Limit", &TFile::Limit},
    {u"LimitMinForce", &TFile::LimitMinForce},
    {u"LimitMaxForce", &TFile::LimitMaxForce},
    {u"LimitDateMin", &TFile::LimitDateMin},
    {u"LimitDateMax", &TFile::LimitDateMax},
    {u"LimitTimeMin", &TFile::LimitTimeMin},
    {u"LimitTimeMax", &TFile::LimitTimeMax},
    {u"OffsetHour", &TFile::OffsetHour},
    {u"OffsetMinute", &TFile::OffsetMinute},
    {u"OffsetSecond", &TFile::OffsetSecond},
    {u"NameDatePattern", &TFile::DatePattern},
}};

// "!NameInclude" and "!NameGroup" are flags stored as the integers 0 and 1, like every flag.
constexpr std::array<StoredValue<TFileFilter>, 21> kFileFilterValues = {{
    {u"!DT", &TFileFilter::DT},
    {u"!DTList", &TFileFilter::DTList, DateFilter},
    {u"!DTDateMin", &TFileFilter::DTDateMin},
    {u"!DTDateMax", &TFileFilter::DTDateMax},
    {u"!DTTimeMin", &TFileFilter::DTTimeMin},
    {u"!DTTimeMax", &TFileFilter::DTTimeMax},
    {u"!Size", &TFileFilter::Size},
    {u"!SizeList", &TFileFilter::SizeList, SizeFilter},
    {u"!SizeMin", &TFileFilter::SizeMin},
    {u"!SizeMax", &TFileFilter::SizeMax},
    {u"!UnitList", &TFileFilter::UnitList, SizeUnit},
    {u"!Attribute", &TFileFilter::Attribute},
    {u"!ReadOnly", &TFileFilter::readonly},
    {u"!Archive", &TFileFilter::Archive},
    {u"!Hidden", &TFileFilter::Hidden},
    {u"!System", &TFileFilter::System},
    {u"!Compress", &TFileFilter::Compress},
    {u"!Index", &TFileFilter::index},
    {u"!Name", &TFileFilter::name},
    {u"!NameInclude", &TFileFilter::NameInclude},
    {u"!NameGroup", &TFileFilter::NameGroup},
}};

// Many names are the same as in the file table, and only the group tells them apart: "File
// Settings\Hidden=1" and "Folder Settings\Hidden=1" set different records. The codes come from the
// folder's own lists, FolderDateSource and FolderNameCase, so a code listed for files need not be
// listed here. There are no Photo rows, while Offset and SubDir are found only in this table.
// DateTime stands before NameList, the other way round from the file table, which shows in the
// listing but has no effect on lookup.
constexpr std::array<StoredValue<TFolder>, 50> kFolderValues = {{
    {u"ReadOnly", &TFolder::readonly},
    {u"Hidden", &TFolder::Hidden},
    {u"Archive", &TFolder::Archive},
    {u"System", &TFolder::System},
    {u"Compress", &TFolder::Compress},
    {u"Index", &TFolder::index},
    {u"DateTime", &TFolder::DateTime},
    {u"NameList", &TFolder::NameList, FolderNameCase},
    {u"CreatedValue", InRow(&TFolder::Created, &TStampRow::DT)},
    {u"CreatedTime", InRow(&TFolder::Created, &TStampRow::Time)},
    {u"CreatedDate", InRow(&TFolder::Created, &TStampRow::Date)},
    {u"CreatedToggle", InRow(&TFolder::Created, &TStampRow::Toggle)},
    {u"CreatedList", InRow(&TFolder::Created, &TStampRow::List), FolderDateSource},
    {u"ModifiedValue", InRow(&TFolder::Modified, &TStampRow::DT)},
    {u"ModifiedTime", InRow(&TFolder::Modified, &TStampRow::Time)},
    {u"ModifiedDate", InRow(&TFolder::Modified, &TStampRow::Date)},
    {u"ModifiedToggle", InRow(&TFolder::Modified, &TStampRow::Toggle)},
    {u"ModifiedList", InRow(&TFolder::Modified, &TStampRow::List), FolderDateSource},
    {u"AccessedValue", InRow(&TFolder::Accessed, &TStampRow::DT)},
    {u"AccessedTime", InRow(&TFolder::Accessed, &TStampRow::Time)},
    {u"AccessedDate", InRow(&TFolder::Accessed, &TStampRow::Date)},
    {u"AccessedToggle", InRow(&TFolder::Accessed, &TStampRow::Toggle)},
    {u"AccessedList", InRow(&TFolder::Accessed, &TStampRow::List), FolderDateSource},
    {u"MaskDay", &TFolder::MaskDay},
    {u"MaskMonth", &TFolder::MaskMonth},
    {u"MaskYear", &TFolder::MaskYear},
    {u"MaskHour", &TFolder::MaskHour},
    {u"MaskMinute", &TFolder::MaskMinute},
    {u"MaskSecond", &TFolder::MaskSecond},
    {u"RandomDateMin", &TFolder::RandomDateMin},
    {u"RandomDateMax", &TFolder::RandomDateMax},
    {u"RandomTimeMin", &TFolder::RandomTimeMin},
    {u"RandomTimeMax", &TFolder::RandomTimeMax},
    {u"RandomStrict", &TFolder::RandomStrict},
    {u"Offset", &TFolder::Offset},
    {u"OffsetYear", &TFolder::OffsetYear},
    {u"OffsetMonth", &TFolder::OffsetMonth},
    {u"OffsetDay", &TFolder::OffsetDay},
    {u"OffsetHour", &TFolder::OffsetHour},
    {u"OffsetMinute", &TFolder::OffsetMinute},
    {u"OffsetSecond", &TFolder::OffsetSecond},
    {u"Limit", &TFolder::Limit},
    {u"LimitMinForce", &TFolder::LimitMinForce},
    {u"LimitMaxForce", &TFolder::LimitMaxForce},
    {u"LimitDateMin", &TFolder::LimitDateMin},
    {u"LimitDateMax", &TFolder::LimitDateMax},
    {u"LimitTimeMin", &TFolder::LimitTimeMin},
    {u"LimitTimeMax", &TFolder::LimitTimeMax},
    {u"SubDir", &TFolder::SubDir},
    {u"NameDatePattern", &TFolder::DatePattern},
}};

// The exclamation mark is part of the stored name and keeps these rows apart from the value rows
// of the same group. SetInGroup searches the value table first, so a filter row named plain Hidden
// would be hidden behind the folder's own Hidden. With the mark, "Folder Settings\!Hidden=1" finds
// nothing in kFolderValues and is then matched here. The name patterns have no row, as their
// number varies; SetPattern and AddPatterns handle them as List\List0 and so on.
constexpr std::array<StoredValue<TFolderFilter>, 15> kFolderFilterValues = {{
    {u"!DT", &TFolderFilter::DT},
    {u"!DTList", &TFolderFilter::DTList, DateFilter},
    {u"!DTDateMin", &TFolderFilter::DTDateMin},
    {u"!DTDateMax", &TFolderFilter::DTDateMax},
    {u"!DTTimeMin", &TFolderFilter::DTTimeMin},
    {u"!DTTimeMax", &TFolderFilter::DTTimeMax},
    {u"!Attribute", &TFolderFilter::Attribute},
    {u"!ReadOnly", &TFolderFilter::readonly},
    {u"!Archive", &TFolderFilter::Archive},
    {u"!Hidden", &TFolderFilter::Hidden},
    {u"!System", &TFolderFilter::System},
    {u"!Compress", &TFolderFilter::Compress},
    {u"!Index", &TFolderFilter::index},
    {u"!Name", &TFolderFilter::name},
    {u"!NameInclude", &TFolderFilter::NameInclude},
}};

// Searched alone for its group, since global settings have neither a filter table nor patterns. No
// row has a code list, so the type of the field alone decides which texts are taken.
constexpr std::array<StoredValue<TSettings>, 12> kSettingsValues = {{
    {u"FileSave", &TSettings::FileSave},
    {u"FolderSave", &TSettings::FolderSave},
    {u"OtherIcon", &TSettings::OtherIcon},
    {u"OtherCurrent", &TSettings::OtherCurrent},
    {u"OtherSaved", &TSettings::OtherSaved},
    {u"OtherDetail", &TSettings::OtherDetail},
    {u"OtherReport", &TSettings::OtherReport},
    {u"OtherConfirm", &TSettings::OtherConfirm},
    {u"PosMN", &TSettings::PosMN},
    {u"PosFIF", &TSettings::PosFIF},
    {u"PosFOF", &TSettings::PosFOF},
    {u"PosREP", &TSettings::PosREP},
}};

}  // namespace

// Null stands for a field without a choice list: IsListedCode then takes any value, while
// ListedCodes and CodeMeanings need a list and must not be called. The pointer leads into the
// object that Choices() returns, so it is not the caller's to free. Callers ask again each time
// and do not keep it.
const ChoiceList* CodesOf(CodeList codes) {
  const ChoiceLists& lists = Choices();
  // Has no default case, so a compiler that warns about unhandled enumerators points here when
  // CodeList grows.
  switch (codes) {
    case CodeList::None: return nullptr;
    case CodeList::FileDateSource: return &lists.FileDateSourceList;
    case CodeList::FolderDateSource: return &lists.FolderDateSourceList;
    case CodeList::FileNameCase: return &lists.FileNameCaseList;
    case CodeList::FolderNameCase: return &lists.FolderNameCaseList;
    case CodeList::DateFilter: return &lists.DateFilterList;
    case CodeList::SizeFilter: return &lists.SizeFilterList;
    case CodeList::SizeUnit: return &lists.SizeUnitList;
  }
  // Reached only by a value that no case names; it counts as having no list.
  return nullptr;
}

// These functions give views of constant arrays that last for the whole run, so nothing is copied
// and callers may keep the span. The span type leaves out the row count, so adding a row changes
// no signature. Both users take a group's value table before its filter table: for listing that
// sets the order, for setting it decides which table wins.
std::span<const StoredValue<TFile>> FileValues() { return kFileValues; }
std::span<const StoredValue<TFileFilter>> FileFilterValues() { return kFileFilterValues; }
std::span<const StoredValue<TFolder>> FolderValues() { return kFolderValues; }
std::span<const StoredValue<TFolderFilter>> FolderFilterValues() { return kFolderFilterValues; }
std::span<const StoredValue<TSettings>> SettingsValues() { return kSettingsValues; }

}  // namespace stampwise
