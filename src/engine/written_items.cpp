#include "engine/written_items.h"

#include <algorithm>

namespace stampwise {

WrittenItems::WrittenItems(std::size_t capacity) : recent_(std::max<std::size_t>(capacity, 1)) {}

void WrittenItems::Note(const platform::FileIdentity& item) {
  const std::uint64_t count = count_.load(std::memory_order_relaxed);
  recent_[count % recent_.size()] = item;
  count_.store(count + 1, std::memory_order_release);
}

bool WrittenItems::WrittenSince(const platform::FileIdentity& item, std::uint64_t count) const {
  const std::uint64_t now = count_.load(std::memory_order_relaxed);
  if (now - count > recent_.size()) return true;
  for (std::uint64_t n = count; n < now; ++n) {
    if (recent_[n % recent_.size()] == item) return true;
  }
  return false;
}

}  // namespace stampwise
