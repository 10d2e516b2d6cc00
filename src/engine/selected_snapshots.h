#pragma once
// The snapshots of items selected one by one, read ahead of their turns by the read-ahead pool in
// the selection's order, and read again when a write made since may have changed them (another
// name of an item written before, a sidecar a photo's write changed, a name an earlier item was
// renamed onto). One stretch of the selection at a time: the pool serves a walk in between.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/current.h"
#include "engine/read_ahead.h"
#include "engine/written_items.h"

namespace stampwise {

class SelectedSnapshots {
 public:
  // Starts reading items[first] to items[end - 1] on pool.
  SelectedSnapshots(ReadAheadPool& pool, const WrittenItems& written,
                    const std::vector<std::u16string>& items, std::size_t first, std::size_t end);
  ~SelectedSnapshots();
  SelectedSnapshots(const SelectedSnapshots&) = delete;
  SelectedSnapshots& operator=(const SelectedSnapshots&) = delete;

  // Item index, in order from first, as it stands now; false when it cannot be found (current
  // then holds what TCurrent::ReadInfo left of it).
  [[nodiscard]] bool Take(std::size_t index, TCurrent& current);

 private:
  // A line of its own: neighbours are read by different threads.
  struct alignas(64) Slot {
    TCurrent snapshot;
    bool found = false;
    std::uint64_t writes_before = 0;  // the writes finished when it was read
  };
  // On a pool thread.
  void Read(std::size_t index, Slot& slot) const;

  ReadAheadPool& pool_;
  const WrittenItems& written_;
  const std::vector<std::u16string>& items_;
  const std::size_t first_;
  std::vector<Slot> slots_;  // item first + n in slot n % pool window
};

}  // namespace stampwise
