#pragma once
// A change of a file's contents, written over the file itself (File::WriteJournalled): new bytes
// at chosen places, and the length the file has afterwards.
#include <cstdint>
#include <span>
#include <vector>

namespace stampwise::platform {

// New bytes at an offset. The bytes are the caller's; they must outlive the write.
struct ContentsSpan {
  std::uint64_t offset = 0;
  std::span<const std::uint8_t> bytes;
};

struct ContentsChange {
  std::vector<ContentsSpan> spans;  // in ascending order, none overlapping another
  std::uint64_t new_length = 0;  // no span reaches past it; every byte past the old end is in one
};

// The change that turns before into after: one span from the first byte that differs, to the
// last that differs when the length stays, else to the end of after.
[[nodiscard]] ContentsChange ChangeBetween(std::span<const std::uint8_t> before,
                                           std::span<const std::uint8_t> after);

// Whether a file of old_length bytes can take the change as its fields say.
[[nodiscard]] bool IsWellFormed(const ContentsChange& change, std::uint64_t old_length);

struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool operator==(const ByteRange&) const = default;
};

// The bytes of a file of old_length bytes that a well-formed change overwrites or cuts off,
// merged and in ascending order: what must be saved to put the file back.
[[nodiscard]] std::vector<ByteRange> ChangedOriginalBytes(const ContentsChange& change,
                                                          std::uint64_t old_length);

}  // namespace stampwise::platform
