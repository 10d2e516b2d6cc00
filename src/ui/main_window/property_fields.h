#pragma once
// The fields of TFile or TFolder that a property tab shows, in the order of its controls, so
// that one load, store and rule step serves both tabs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/choice_lists.h"
#include "model/records.h"
#include "ui/main_window/property_tab.h"

namespace stampwise::ui {

struct RowFields {
  RowId id;
  TStampRow* stamp;
  DateSource own_tab_entry;   // the entry that takes this row's own entered value
  DateSource own_item_entry;  // the entry that takes this row's own stamp of the item
};

struct PropertyFields {
  std::array<TCheckBoxState*, 6> attributes{};
  bool* date_time = nullptr;
  std::int32_t* name_list = nullptr;
  std::vector<RowFields> rows;
  std::array<std::int32_t*, 6> offsets{};
  bool* limit = nullptr;
  std::array<TDateTime*, 4> limits{};
  std::array<bool*, 2> forces{};
  std::array<TDateTime*, 4> randoms{};
  bool* random_strict = nullptr;
  std::array<bool*, 6> masks{};
  bool* sub_dir = nullptr;  // folders only
  std::u16string* date_pattern = nullptr;
  const ChoiceList* date_sources = nullptr;
  const ChoiceList* name_cases = nullptr;
  bool filter_active = false;  // a switch of the tab's filter is set

  [[nodiscard]] const RowFields* row(RowId id) const;
};

PropertyFields FieldsOf(TFile& files);
PropertyFields FieldsOf(TFolder& folders);

}  // namespace stampwise::ui
