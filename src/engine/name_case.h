#pragma once
// Name case: the new spelling of an item's name by a code of the name-case lists.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/choice_lists.h"

namespace stampwise {

// Drops leading characters up to code 32, lower-cases the rest and capitalises the first character
// walked (the second one when skip_first is set) and every one that follows a run of spaces.
std::u16string CapitalizeWords(std::u16string_view text, bool skip_first);

// The full path with its last component spelled by a NameCase code; a file's name splits into base
// and extension at its last period, a folder's name is one word. Other codes, and for folders the
// codes that name an extension, leave the path as it is.
std::u16string ApplyNameCase(std::u16string_view full_name, std::int32_t code, bool is_file);

// Whether a code of the name-case lists asks for a change at all.
[[nodiscard]] inline bool AsksNameCase(std::int32_t code) {
  return code != CodeOf(NameCase::NoChanges);
}

}  // namespace stampwise
