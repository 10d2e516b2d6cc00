#pragma once
// The seven choice lists: ordered entries of a text and a code. Records hold codes, never
// positions.
#include <cstdint>
#include <string>
#include <vector>

namespace stampwise {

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
