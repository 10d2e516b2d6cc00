#include "model/fuzz_inputs.h"

#include <algorithm>
#include <string>
#include <variant>

#include "model/placement.h"
#include "model/records.h"
#include "model/set_stored_value.h"
#include "model/stored_values.h"
#include "platform/text.h"

namespace stampwise::testing {

namespace {

template <class Record>
bool SameStoredValues(std::span<const StoredValue<Record>> values, const Record& a,
                      const Record& b) {
  for (const StoredValue<Record>& value : values) {
    const bool same = std::visit([&](auto member) { return a.*member == b.*member; }, value.field);
    if (!same) return false;
  }
  return true;
}

bool SameFiles(const TFile& a, const TFile& b) {
  return SameStoredValues(FileValues(), a, b) &&
         SameStoredValues(FileFilterValues(), a.Filter, b.Filter) &&
         a.Filter.NameList == b.Filter.NameList;
}

bool SameFolders(const TFolder& a, const TFolder& b) {
  return SameStoredValues(FolderValues(), a, b) &&
         SameStoredValues(FolderFilterValues(), a.Filter, b.Filter) &&
         a.Filter.NameList == b.Filter.NameList;
}

struct StoredRecords {
  TSettings settings;
  TFolder folders;
  TFile files;
};

bool SameRecords(const StoredRecords& a, const StoredRecords& b) {
  return SameStoredValues(SettingsValues(), a.settings, b.settings) &&
         SameFolders(a.folders, b.folders) && SameFiles(a.files, b.files);
}

bool Set(std::u16string_view assignment, StoredRecords& records, std::u16string& error) {
  return SetStoredValue(assignment, records.settings, records.folders, records.files, error);
}

}  // namespace

void RunPlacementInput(std::span<const std::uint8_t> input) {
  const Placement stored = ParsePlacement(FuzzText(input));
  Require(stored.top >= 0 && stored.left >= 0 && stored.width >= 0 && stored.height >= 0);
  Require(ParsePlacement(FormatPlacement(stored.top, stored.left, stored.width, stored.height)) ==
          stored);
  constexpr Placement kWindow{100, 100, 800, 600};
  constexpr int kDesktopWidth = 1920;
  constexpr int kDesktopHeight = 1080;
  for (const bool with_size : {false, true}) {
    const Placement shown =
        RestorePlacement(stored, kWindow, with_size, kDesktopWidth, kDesktopHeight);
    Require(shown.left <= kDesktopWidth && shown.top <= kDesktopHeight);
  }
}

void RunSetValueInput(std::span<const std::uint8_t> input) {
  const std::u16string assignment = FuzzText(input);
  const StoredRecords defaults;
  StoredRecords records;
  std::u16string error;
  const bool set = Set(assignment, records, error);
  if (!set) {
    Require(!error.empty());
    Require(SameRecords(records, defaults));
  }
  // Names compare without regard to letter case.
  const std::size_t equals = std::min(assignment.find(u'='), assignment.size());
  const std::u16string lower = AsciiLower(assignment.substr(0, equals)) + assignment.substr(equals);
  StoredRecords lower_records;
  Require(Set(lower, lower_records, error) == set);
  Require(SameRecords(lower_records, records));
}

std::span<const FuzzTarget> ModelFuzzTargets() {
  static constexpr FuzzTarget kTargets[] = {{"fuzz_placement", RunPlacementInput},
                                            {"fuzz_set_value", RunSetValueInput}};
  return kTargets;
}

}  // namespace stampwise::testing
