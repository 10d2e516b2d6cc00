#include "model/choice_lists.h"

#include <optional>
#include <span>

#include "lang/messages.h"

namespace stampwise {

namespace {

struct ChoiceSource {
  std::int32_t code;
  std::u16string_view key;
};

constexpr ChoiceSource kFileDateSources[] = {
    {0, u"MSG_GLNoChanges"},    {1, u"MSG_FICreatedGUI"},    {2, u"MSG_FIModifiedGUI"},
    {3, u"MSG_FIAccessedGUI"},  {4, u"MSG_FIPhotoGUI"},      {5, u"MSG_FICreatedFile"},
    {6, u"MSG_FIModifiedFile"}, {7, u"MSG_FIAccessedFile"},  {8, u"MSG_FIPhotoFile"},
    {15, u"MSG_GLOffsetGUI"},   {16, u"MSG_GLRandomizeGUI"},
};

constexpr ChoiceSource kFolderDateSources[] = {
    {0, u"MSG_GLNoChanges"},       {9, u"MSG_FOCreatedGUI"},     {10, u"MSG_FOModifiedGUI"},
    {11, u"MSG_FOAccessedGUI"},    {12, u"MSG_FOCreatedFolder"}, {13, u"MSG_FOModifiedFolder"},
    {14, u"MSG_FOAccessedFolder"}, {15, u"MSG_GLOffsetGUI"},     {16, u"MSG_GLRandomizeGUI"},
    {17, u"MSG_FONewestFile"},     {18, u"MSG_FOOldestFile"},
};

constexpr ChoiceSource kFileNameCases[] = {
    {0, u"MSG_GLNoChanges"},          {30, u"MSG_GLNameUpper"},      {31, u"MSG_GLExtUpper"},
    {32, u"MSG_GLNameExtUpper"},      {33, u"MSG_GLNameLower"},      {34, u"MSG_GLExtLower"},
    {35, u"MSG_GLNameExtLower"},      {36, u"MSG_GLNameCapitalize"}, {37, u"MSG_GLExtCapitalize"},
    {38, u"MSG_GLNameExtCapitalize"},
};

// Whole-name changes only, with the codes of the file list.
constexpr ChoiceSource kFolderNameCases[] = {
    {0, u"MSG_GLNoChanges"},
    {30, u"MSG_GLNameUpper"},
    {33, u"MSG_GLNameLower"},
    {36, u"MSG_GLNameCapitalize"},
};

constexpr ChoiceSource kDateFilters[] = {
    {50, u"MSG_GLCreatedBetween"},  {51, u"MSG_GLCreatedBefore"},  {52, u"MSG_GLCreatedAfter"},
    {53, u"MSG_GLModifiedBetween"}, {54, u"MSG_GLModifiedBefore"}, {55, u"MSG_GLModifiedAfter"},
    {56, u"MSG_GLAccessedBetween"}, {57, u"MSG_GLAccessedBefore"}, {58, u"MSG_GLAccessedAfter"},
};

constexpr ChoiceSource kSizeFilters[] = {
    {70, u"MSG_GLSizeBetween"},
    {71, u"MSG_GLSizeSmaller"},
    {72, u"MSG_GLSizeGreater"},
};

constexpr ChoiceSource kSizeUnits[] = {
    {80, u"MSG_GLUnitBytes"},
    {81, u"MSG_GLUnitKBytes"},
    {82, u"MSG_GLUnitMBytes"},
};

ChoiceList Build(std::span<const ChoiceSource> sources) {
  ChoiceList list;
  list.reserve(sources.size());
  for (const ChoiceSource& source : sources) {
    list.push_back({source.code, LookupMessage(source.key)});
  }
  return list;
}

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
