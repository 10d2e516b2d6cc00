#pragma once
// One change of a file's bytes as a run's record keeps it: the bytes it replaced and the bytes it
// wrote, cut to where the two differ, so that a photo's rewritten metadata costs its own size and
// not that of the image after it.
#include <cstdint>
#include <vector>

#include "platform/contents_change.h"
#include "platform/file.h"
#include "platform/status.h"

namespace stampwise {

struct ContentsEdit {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> before;  // from offset, before the change
  std::vector<std::uint8_t> after;   // from offset, after it
  std::uint64_t old_length = 0;
  std::uint64_t new_length = 0;
  bool operator==(const ContentsEdit&) const = default;
};

// The edits change is about to make to file, read from the file as it stands: one for a change
// of length, else one for each stretch of bytes that differ (a photo's patch touches its dates
// far apart, with equal bytes between).
[[nodiscard]] platform::Result<std::vector<ContentsEdit>> EditsOf(
    const platform::File& file, const platform::ContentsChange& change);

// The stretches of an edit of equal length whose bytes differ, each an edit of its own; equal
// bytes between two that cost less than an edit of their own stay in one.
[[nodiscard]] std::vector<ContentsEdit> DifferingStretches(const ContentsEdit& edit);

// The whole contents once the edit is taken back from contents (which hold edit.after).
[[nodiscard]] std::vector<std::uint8_t> WithoutEdit(const std::vector<std::uint8_t>& contents,
                                                    const ContentsEdit& edit);

}  // namespace stampwise
