#pragma once
// What a run changed (or, simulated, would change) in one item, for a line in the style of
// "rename -n": "photo.jpg  modified 2023-07-14 09:12:01 → 2021-07-04 09:15:00".
#include <string>
#include <utility>

#include "engine/log.h"

namespace stampwise::run {

// The part after the item's name and two spaces, put at the end of line; false, with nothing
// put, when no value changed, to the second. Only the values that changed are put into words.
bool AppendChangedValues(std::string& line, const TLogValues& old_values,
                         const TLogValues& new_values);

// The paths of items as shown: relative to the working folder (with its trailing delimiter)
// where they lie inside. Items come folder by folder, so the folder part of the last one is
// kept put into words.
class ShownPaths {
 public:
  explicit ShownPaths(std::u16string working_folder) : working_folder_(std::move(working_folder)) {}

  [[nodiscard]] std::string Of(const std::u16string& full_name);
  void AppendTo(std::string& line, const std::u16string& full_name);

 private:
  std::u16string working_folder_;
  std::u16string folder_;  // the folder part of the last path shown, and the same as shown
  std::string folder_shown_;
};

}  // namespace stampwise::run
