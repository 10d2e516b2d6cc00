/*
 * Feeds arbitrary bytes, read as text, to the placement parser and the stored-value setter and
 * requires properties that must hold for any input, not particular results. ModelFuzzTargets pairs
 * each function with the name a runner can select it by.
 */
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

struct StoredRecords {
  TSettings settings;
  TFolder folders;
  TFile files;

  // Compares all three records, so a change to an unrelated field is noticed too.
  bool operator==(const StoredRecords&) const = default;
};

bool Set(std::u16string_view assignment, StoredRecords& records, std::u16string& error) {
  return SetStoredValue(assignment, records.settings, records.folders, records.files, error);
}

}  // namespace

void RunPlacementInput(std::span<const std::uint8_t> input) {
  const Placement stored = ParsePlacement(FuzzText(input));
  Require(stored.top >= 0 && stored.left >= 0 && stored.width >= 0 && stored.height >= 0);
  // Formatting and parsing again must lose nothing, whatever the first parse made of the input.
  Require(ParsePlacement(FormatPlacement(stored.top, stored.left, stored.width, stored.height)) ==
          stored);
  constexpr Placement kWindow{100, 100, 800, 600};
  constexpr int kDesktopWidth = 1920;
  constexpr int kDesktopHeight = 1080;
  for (const bool with_size : {false, true}) {
    const Placement shown =
        RestorePlacement(stored, kWindow, with_size, kDesktopWidth, kDesktopHeight);
    // The top left corner may lie on the far edge of the desktop but not beyond it, with or
    // without the stored size.
    Require(shown.left <= kDesktopWidth && shown.top <= kDesktopHeight);
  }
}

void RunSetValueInput(std::span<const std::uint8_t> input) {
  const std::u16string assignment = FuzzText(input);
  const StoredRecords defaults;
  StoredRecords records;
  std::u16string error;
  const bool set = Set(assignment, records, error);
  // A refused assignment must give a reason and leave all records at their defaults.
  if (!set) {
    Require(!error.empty());
    Require(records == defaults);
  }
  // Names compare without regard to letter case.
  const std::size_t equals = std::min(assignment.find(u'='), assignment.size());
  // Only the name is lowered: "Name=ABC" becomes "name=ABC", as the value may depend on case.
  const std::u16string lower = AsciiLower(assignment.substr(0, equals)) + assignment.substr(equals);
  StoredRecords lower_records;
  Require(Set(lower, lower_records, error) == set);
  Require(lower_records == records);
}

std::span<const FuzzTarget> ModelFuzzTargets() {
  static constexpr FuzzTarget kTargets[] = {{"fuzz_placement", RunPlacementInput},
                                            {"fuzz_set_value", RunSetValueInput}};
  // The table is static, so the returned span stays valid after the call.
  return kTargets;
}

}  // namespace stampwise::testing
