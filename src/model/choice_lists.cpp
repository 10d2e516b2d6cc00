/*
 * Turns fixed tables of code and message-key pairs into the lists that Choices hands out.
 * BuildChoiceLists runs Build over each table, which looks up the texts at that moment, and puts
 * the result in the one object that BuiltLists holds. The texts are copies, so a change of
 * language shows only after another BuildChoiceLists. Such a rebuild replaces the entries in
 * place: a reference from Choices stays good, but one to an entry or its text does not.
 */
#include "model/choice_lists.h"

#include <cstddef>
#include <optional>

#include "lang/messages.h"

namespace stampwise {

namespace {

template <typename Code>
struct ChoiceSource {
  Code code;
  std::u16string_view key;
};

// Row order is display order and says nothing about codes: Offset is entry 9 here, counted from 0,
// but its code is 15. Turn a selected position into a code through the entry, not by arithmetic.
constexpr ChoiceSource<DateSource> kFileDateSources[] = {
    {DateSource::NoChanges, u"MSG_GLNoChanges"},
    {DateSource::FileTabCreated, u"MSG_FICreatedGUI"},
    {DateSource::FileTabModified, u"MSG_FIModifiedGUI"},
    {DateSource::FileTabAccessed, u"MSG_FIAccessedGUI"},
    {DateSource::FileTabPhoto, u"MSG_FIPhotoGUI"},
    {DateSource::FileCreated, u"MSG_FICreatedFile"},
    {DateSource::FileModified, u"MSG_FIModifiedFile"},
    {DateSource::FileAccessed, u"MSG_FIAccessedFile"},
    {DateSource::JpegPhoto, u"MSG_FIPhotoFile"},
    {DateSource::Offset, u"MSG_GLOffsetGUI"},
    {DateSource::Randomize, u"MSG_GLRandomizeGUI"},
    {DateSource::NameDate, u"MSG_GLNameDateGUI"},
};

// Shares NoChanges, Offset, Randomize and NameDate with the file table, under the same keys and
// codes but partly at other positions: Offset is entry 7 here.
constexpr ChoiceSource<DateSource> kFolderDateSources[] = {
    {DateSource::NoChanges, u"MSG_GLNoChanges"},
    {DateSource::FolderTabCreated, u"MSG_FOCreatedGUI"},
    {DateSource::FolderTabModified, u"MSG_FOModifiedGUI"},
    {DateSource::FolderTabAccessed, u"MSG_FOAccessedGUI"},
    {DateSource::FolderCreated, u"MSG_FOCreatedFolder"},
    {DateSource::FolderModified, u"MSG_FOModifiedFolder"},
    {DateSource::FolderAccessed, u"MSG_FOAccessedFolder"},
    {DateSource::Offset, u"MSG_GLOffsetGUI"},
    {DateSource::Randomize, u"MSG_GLRandomizeGUI"},
    {DateSource::NewestFile, u"MSG_FONewestFile"},
    {DateSource::OldestFile, u"MSG_FOOldestFile"},
    {DateSource::NameDate, u"MSG_GLNameDateGUI"},
};

// NameLower is entry 4 here and entry 2 in the folder table, with code 33 in both, so a stored
// code means the same in either list.
constexpr ChoiceSource<NameCase> kFileNameCases[] = {
    {NameCase::NoChanges, u"MSG_GLNoChanges"},
    {NameCase::NameUpper, u"MSG_GLNameUpper"},
    {NameCase::ExtUpper, u"MSG_GLExtUpper"},
    {NameCase::NameExtUpper, u"MSG_GLNameExtUpper"},
    {NameCase::NameLower, u"MSG_GLNameLower"},
    {NameCase::ExtLower, u"MSG_GLExtLower"},
    {NameCase::NameExtLower, u"MSG_GLNameExtLower"},
    {NameCase::NameCapitalize, u"MSG_GLNameCapitalize"},
    {NameCase::ExtCapitalize, u"MSG_GLExtCapitalize"},
    {NameCase::NameExtCapitalize, u"MSG_GLNameExtCapitalize"},
};

// Whole-name changes only, with the codes of the file list.
constexpr ChoiceSource<NameCase> kFolderNameCases[] = {
    {NameCase::NoChanges, u"MSG_GLNoChanges"},
    {NameCase::NameUpper, u"MSG_GLNameUpper"},
    {NameCase::NameLower, u"MSG_GLNameLower"},
    {NameCase::NameCapitalize, u"MSG_GLNameCapitalize"},
};

constexpr ChoiceSource<DateFilter> kDateFilters[] = {
    {DateFilter::CreatedBetween, u"MSG_GLCreatedBetween"},
    {DateFilter::CreatedBefore, u"MSG_GLCreatedBefore"},
    {DateFilter::CreatedAfter, u"MSG_GLCreatedAfter"},
    {DateFilter::ModifiedBetween, u"MSG_GLModifiedBetween"},
    {DateFilter::ModifiedBefore, u"MSG_GLModifiedBefore"},
    {DateFilter::ModifiedAfter, u"MSG_GLModifiedAfter"},
    {DateFilter::AccessedBetween, u"MSG_GLAccessedBetween"},
    {DateFilter::AccessedBefore, u"MSG_GLAccessedBefore"},
    {DateFilter::AccessedAfter, u"MSG_GLAccessedAfter"},
};

constexpr ChoiceSource<SizeFilter> kSizeFilters[] = {
    {SizeFilter::Between, u"MSG_GLSizeBetween"},
    {SizeFilter::Smaller, u"MSG_GLSizeSmaller"},
    {SizeFilter::Greater, u"MSG_GLSizeGreater"},
};

constexpr ChoiceSource<SizeUnit> kSizeUnits[] = {
    {SizeUnit::Bytes, u"MSG_GLUnitBytes"},
    {SizeUnit::KBytes, u"MSG_GLUnitKBytes"},
    {SizeUnit::MBytes, u"MSG_GLUnitMBytes"},
};

// N is deduced from the table, so a row can be added without a count to keep in step. The rows go
// in unsorted, which makes table order the order of the list.
template <typename Code, std::size_t N>
ChoiceList Build(const ChoiceSource<Code> (&sources)[N]) {
  ChoiceList list;
  list.reserve(N);
  for (const ChoiceSource<Code>& source : sources) {
    list.push_back({CodeOf(source.code), LookupMessage(source.key)});
  }
  return list;
}

// An empty optional means "not built yet", which a list without entries could not tell apart.
// Being local to the function, it is constructed on first call and does not depend on the order of
// static initialisation.
std::optional<ChoiceLists>& BuiltLists() {
  static std::optional<ChoiceLists> lists;
  return lists;
}

}  // namespace

void BuildChoiceLists() {
  // Designated initialisers keep the order of construction, which is the order of start-up.
  BuiltLists() = ChoiceLists{
      .FileDateSourceList = Build(kFileDateSources),
      .FolderDateSourceList = Build(kFolderDateSources),
      .FileNameCaseList = Build(kFileNameCases),
      .FolderNameCaseList = Build(kFolderNameCases),
      .DateFilterList = Build(kDateFilters),
      .SizeFilterList = Build(kSizeFilters),
      .SizeUnitList = Build(kSizeUnits),
  };
}

const ChoiceLists& Choices() {
  if (!BuiltLists()) BuildChoiceLists();
  return *BuiltLists();
}

}  // namespace stampwise
