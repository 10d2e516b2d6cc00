#include "engine/written_items.h"

#include <algorithm>
#include <bit>

namespace stampwise {

// A power of two: a write's slot is a mask away, not a division, as every file's check may
// pass over a folder's worth of writes.
WrittenItems::WrittenItems(std::size_t capacity)
    : recent_(std::bit_ceil(std::max<std::size_t>(capacity, 1))), mask_(recent_.size() - 1) {}

void WrittenItems::Note(const platform::FileIdentity& item) {
  const std::uint64_t count = count_.load(std::memory_order_relaxed);
  recent_[count & mask_] = item;
  count_.store(count + 1, std::memory_order_release);
}

bool WrittenItems::WrittenSince(const platform::FileIdentity& item, std::uint64_t count) const {
  const std::uint64_t now = count_.load(std::memory_order_relaxed);
  if (now - count > recent_.size()) return true;
  for (std::uint64_t n = count; n < now; ++n) {
    if (recent_[n & mask_] == item) return true;
  }
  return false;
}

}  // namespace stampwise
