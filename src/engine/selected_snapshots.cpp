#include "engine/selected_snapshots.h"

namespace stampwise {

SelectedSnapshots::SelectedSnapshots(ReadAheadPool& pool, const WrittenItems& written,
                                     const std::vector<std::u16string>& items, std::size_t first,
                                     std::size_t end)
    : pool_(pool), written_(written), items_(items), first_(first), slots_(pool.Window()) {
  pool_.Start(end - first, [this](std::size_t n) { Read(first_ + n, slots_[n % slots_.size()]); });
}

SelectedSnapshots::~SelectedSnapshots() { pool_.Finish(); }

void SelectedSnapshots::Read(std::size_t index, Slot& slot) const {
  slot.writes_before = written_.Count();
  slot.found = slot.snapshot.ReadInfo(items_[index]);
}

bool SelectedSnapshots::Take(std::size_t index, TCurrent& current) {
  const std::size_t n = index - first_;
  pool_.Await(n);
  Slot& slot = slots_[n % slots_.size()];
  // An item not found may be there now: an earlier one renamed onto its name.
  const bool stale = slot.found ? written_.WrittenSince(slot.snapshot.Identity, slot.writes_before)
                                : written_.Count() != slot.writes_before;
  if (stale) Read(index, slot);
  // Copied, not moved: each thread keeps the storage it took (see SnapshotWindow).
  current = slot.snapshot;
  return slot.found;
}

}  // namespace stampwise
