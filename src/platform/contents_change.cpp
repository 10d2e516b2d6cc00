/*
 * Builds, checks and measures a change without touching a file. ChangeBetween yields at most one
 * span, while the other two take a list of them and rely on its ascending order.
 */
#include "platform/contents_change.h"

#include <algorithm>

namespace stampwise::platform {

ContentsChange ChangeBetween(std::span<const std::uint8_t> before,
                             std::span<const std::uint8_t> after) {
  const auto [differs, unused] =
      std::mismatch(before.begin(), before.end(), after.begin(), after.end());
  const std::size_t first = static_cast<std::size_t>(differs - before.begin());
  std::size_t end = after.size();
  // Only equal lengths let both ends be compared at the same index; otherwise the bytes after the
  // difference may have moved.
  if (before.size() == after.size()) {
    while (end > first && before[end - 1] == after[end - 1]) --end;
  }
  ContentsChange change;
  change.new_length = after.size();
  // Cutting "abcd" to "ab" needs no span, only the new length.
  if (end > first) change.spans.push_back({first, after.subspan(first, end - first)});
  return change;
}

bool IsWellFormed(const ContentsChange& change, std::uint64_t old_length) {
  // Where the bytes written so far end, and how far the file reaches with them.
  std::uint64_t written_to = 0;
  std::uint64_t reached = old_length;
  for (const ContentsSpan& span : change.spans) {
    // The size is tested first, so the subtraction cannot wrap, and no sum of offset and size can
    // overflow.
    if (span.offset < written_to || span.bytes.size() > change.new_length ||
        span.offset > change.new_length - span.bytes.size()) {
      return false;
    }
    // A span past the end would leave a hole of bytes nobody wrote.
    if (span.offset > reached) return false;
    written_to = span.offset + span.bytes.size();
    reached = std::max(reached, written_to);
  }
  // A file that grows must be filled by its spans up to the new length.
  return reached >= change.new_length;
}

std::vector<ByteRange> ChangedOriginalBytes(const ContentsChange& change,
                                            std::uint64_t old_length) {
  std::vector<ByteRange> ranges;
  const auto add = [&ranges](std::uint64_t offset, std::uint64_t end) {
    if (end <= offset) return;
    // Ranges that merely touch are merged too: with 10 old bytes, a span over 4 to 6 and a new
    // length of 6 give one range of 6 bytes from 4.
    if (!ranges.empty() && ranges.back().offset + ranges.back().length >= offset) {
      ranges.back().length =
          std::max(ranges.back().offset + ranges.back().length, end) - ranges.back().offset;
      return;
    }
    ranges.push_back({offset, end - offset});
  };
  for (const ContentsSpan& span : change.spans) {
    add(span.offset, std::min<std::uint64_t>(span.offset + span.bytes.size(), old_length));
  }
  // A shorter file loses its tail.
  add(std::min(change.new_length, old_length), old_length);
  return ranges;
}

}  // namespace stampwise::platform
