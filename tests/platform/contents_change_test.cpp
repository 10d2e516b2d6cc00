/*
 * Checks how a change of a file's contents is described: a new length plus spans of bytes to write
 * at given offsets. One table derives such a change from the contents before and after. The other
 * starts from hand-made changes, tests whether they are well formed for a 100-byte file, and for
 * those that are, which original bytes must be saved first.
 */
#include "platform/contents_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stampwise::platform {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ContentsChange, ChangeBetweenCoversWhatDiffersAndTheNewLength) {
  const struct {
    const char* before;
    const char* after;
    std::uint64_t offset;
    const char* written;  // nullptr: no span
  } cases[] = {
      {"0123456789", "01xy456789", 2, "xy"},          // same length: only what differs
      {"0123456789", "01234", 0, nullptr},            // a cut alone
      {"0123456789", "0123456789ab", 10, "ab"},       // appended
      {"0123456789", "01_23456789", 2, "_23456789"},  // inserted: the rest moves
      {"abc", "abc", 0, nullptr},
      {"", "new", 0, "new"},
  };
  for (const auto& c : cases) {
    const auto before = Bytes(c.before);
    const auto after = Bytes(c.after);
    const ContentsChange change = ChangeBetween(before, after);
    EXPECT_EQ(change.new_length, after.size()) << c.after;
    // At most one span is expected. With equal lengths it ends at the last difference; once an
    // insertion shifts the tail, it runs to the new end.
    ASSERT_EQ(change.spans.size(), c.written ? 1u : 0u) << c.after;
    if (!c.written) continue;
    EXPECT_EQ(change.spans[0].offset, c.offset) << c.after;
    EXPECT_EQ(std::string(change.spans[0].bytes.begin(), change.spans[0].bytes.end()), c.written);
    EXPECT_TRUE(IsWellFormed(change, before.size())) << c.after;
  }
}

TEST(ContentsChange, SavedBytesAreWhatSpansOverwriteAndACutRemoves) {
  const auto x = Bytes("xxxxxxxxxx");
  // Spans take their bytes from x, so a length may be at most 10.
  const auto span = [&x](std::uint64_t offset, std::size_t length) {
    return ContentsSpan{offset, std::span(x).first(length)};
  };
  const struct {
    const char* name;
    ContentsChange change;
    bool well_formed;
    std::vector<ByteRange> saved;  // of a 100-byte file
  } cases[] = {
      {"two places", {{span(10, 4), span(50, 2)}, 100}, true, {{10, 4}, {50, 2}}},
      {"touching spans merge", {{span(10, 4), span(14, 4)}, 100}, true, {{10, 8}}},
      {"growth saves only what was there", {{span(96, 10)}, 106}, true, {{96, 4}}},
      {"a cut saves the tail", {{span(10, 2)}, 80}, true, {{10, 2}, {80, 20}}},
      {"a cut next to a span", {{span(70, 10)}, 80}, true, {{70, 30}}},
      {"out of order", {{span(50, 2), span(10, 4)}, 100}, false, {}},
      {"overlapping", {{span(10, 4), span(12, 4)}, 100}, false, {}},
      {"past the new length", {{span(78, 4)}, 80}, false, {}},
      {"a hole past the old end", {{span(101, 4)}, 105}, false, {}},
      {"growth nobody writes", {{}, 102}, false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsWellFormed(c.change, 100), c.well_formed) << c.name;
    // Saved ranges are asked for well-formed changes alone. For the span at 70 with a cut to 80,
    // the span overwrites 70 to 79 and the cut removes 80 to 99, which join as {70, 30}.
    if (c.well_formed) {
      EXPECT_EQ(ChangedOriginalBytes(c.change, 100), c.saved) << c.name;
    }
  }
}

}  // namespace
}  // namespace stampwise::platform
