#pragma once
// The items a run has written lately, in order, so that a snapshot read ahead of a write to the
// same item (another hard link of it) is known to be stale and is read again. Note and
// WrittenSince are called by the run's own thread, Count by any.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_system.h"

namespace stampwise {

class WrittenItems {
 public:
  // capacity: at least as many writes as can fall between a snapshot's read and its use.
  explicit WrittenItems(std::size_t capacity);

  // How many writes have finished; a read that begins after taking it sees all of them.
  [[nodiscard]] std::uint64_t Count() const { return count_.load(std::memory_order_acquire); }
  // After the write of item has finished.
  void Note(const platform::FileIdentity& item);
  // Whether item may have been written after a read that began at count (when it is too long
  // ago to tell, it may).
  [[nodiscard]] bool WrittenSince(const platform::FileIdentity& item, std::uint64_t count) const;

 private:
  std::vector<platform::FileIdentity> recent_;  // write n in slot n & mask_
  std::uint64_t mask_;
  std::atomic<std::uint64_t> count_{0};
};

}  // namespace stampwise
