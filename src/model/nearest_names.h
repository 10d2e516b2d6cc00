#pragma once
// The names nearest to a mistyped one, for answering it with what there is.
#include <string>
#include <string_view>
#include <vector>

namespace stampwise {

struct NameCandidate {
  std::u16string compared;  // what the typed text is measured against
  std::u16string shown;     // what is suggested
};

// The candidates the fewest edits (inserts, removals, replacements, letter case aside) away,
// in their order, at most three; none when even they are more than a few edits away (a
// quarter of the typed text, and at least two).
std::vector<std::u16string> NearestNames(std::u16string_view typed,
                                         const std::vector<NameCandidate>& candidates);

}  // namespace stampwise
