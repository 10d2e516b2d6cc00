/*
 * Measures every candidate against the typed text by edit distance and gathers the closest in a
 * single pass, without sorting.
 */
#include "model/nearest_names.h"

#include <algorithm>
#include <numeric>

#include "platform/text.h"

namespace stampwise {

namespace {

constexpr std::size_t kMostSuggestions = 3;
constexpr std::size_t kFewestEditsAllowed = 2;

std::size_t Distance(std::u16string_view a, std::u16string_view b) {
  const std::u16string x = AsciiLower(a);
  const std::u16string y = AsciiLower(b);
  // One row of the distance table is enough: before round i, row[j] is the distance from the first
  // i - 1 letters of x to the first j of y. The start row 0, 1, 2... counts pure inserts.
  std::vector<std::size_t> row(y.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      // Saved before it is overwritten, since the next column needs it as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

}  // namespace

std::vector<std::u16string> NearestNames(std::u16string_view typed,
                                         const std::vector<NameCandidate>& candidates) {
  const std::size_t most_edits = std::max(kFewestEditsAllowed, typed.size() / 4);
  std::size_t fewest = most_edits + 1;
  std::vector<std::u16string> names;
  for (const NameCandidate& candidate : candidates) {
    const std::size_t edits = Distance(typed, candidate.compared);
    if (edits > fewest) continue;
    // A closer candidate discards the names gathered so far, so the result never mixes distances.
    if (edits < fewest) {
      fewest = edits;
      names.clear();
    }
    if (names.size() < kMostSuggestions) names.push_back(candidate.shown);
  }
  return names;
}

}  // namespace stampwise
