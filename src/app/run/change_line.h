#pragma once
// What a run changed (or, simulated, would change) in one item, for a line in the style of
// "rename -n": "photo.jpg  modified 2023-07-14 09:12:01 → 2021-07-04 09:15:00".
#include <optional>
#include <string>

#include "engine/log.h"

namespace stampwise::run {

// The part after the item's name and two spaces; nothing when no value changed, to the second.
// Only the values that changed are put into words.
std::optional<std::string> ChangedValues(const TLogValues& old_values,
                                         const TLogValues& new_values);

// The item's path as shown: relative to working_folder (with its trailing delimiter) where it
// lies inside.
std::string ShownPath(const std::u16string& full_name, const std::u16string& working_folder);

}  // namespace stampwise::run
