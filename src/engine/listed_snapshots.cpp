#include "engine/listed_snapshots.h"

#include <algorithm>
#include <utility>

#include "engine/xmp_sidecars.h"

namespace stampwise {

namespace {

bool IsFolder(const platform::DirectoryEntry& entry) {
  return (entry.attributes & platform::kAttrDirectory) != 0;
}

// The folder's list of hidden names is kept by the writes of the items it names.
bool IsWalked(const platform::ListedName& name) { return !platform::IsHiddenListName(name.name); }

}  // namespace

ListedNames ListNames(const platform::Folder& folder, const WrittenItems& written) {
  ListedNames listed;
  listed.writes_before = written.Count();
  if (auto listing = folder.ListNames(); listing.ok()) listed.listing = std::move(*listing);
  return listed;
}

FolderEntries DescribeFolders(ReadAheadPool& pool, const platform::Folder& folder,
                              const platform::FolderListing& listing) {
  std::vector<std::size_t> wanted;
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    const platform::ListedName& name = listing.names[i];
    if (IsWalked(name) && name.kind != platform::ListedKind::Other) wanted.push_back(i);
  }
  std::vector<std::optional<platform::DirectoryEntry>> described(wanted.size());
  pool.Start(wanted.size(),
             [&](std::size_t n) { described[n] = folder.DescribeListed(listing, wanted[n]); });
  FolderEntries entries;
  for (std::size_t n = 0; n < wanted.size(); ++n) {
    pool.Await(n);
    auto& entry = described[n];
    if (!entry || !IsFolder(*entry)) continue;
    const bool link = (entry->attributes & platform::kAttrReparsePoint) != 0;
    (link ? entries.links : entries.sub_folders).push_back(std::move(*entry));
  }
  pool.Finish();
  return entries;
}

FileSnapshots::FileSnapshots(ReadAheadPool& pool, SnapshotWindow& window,
                             const WrittenItems& written, platform::Folder folder,
                             std::u16string prefix, ListedNames listed)
    : pool_(pool),
      written_(written),
      folder_(std::move(folder)),
      prefix_(std::move(prefix)),
      listed_(std::move(listed)),
      slots_(window.slots_) {
  const auto& names = listed_.listing.names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (IsWalked(names[i]) && names[i].kind != platform::ListedKind::Folder) files_.push_back(i);
  }
  // A sidecar comes after the photos beside it: renamed first, it would not be found under the
  // name its photo gives it.
  std::stable_partition(files_.begin(), files_.end(),
                        [&](std::size_t i) { return !IsXmpSidecarName(names[i].name); });
  pool_.Start(files_.size(), [this](std::size_t n) { Read(n, slots_[n % slots_.size()], false); });
}

FileSnapshots::~FileSnapshots() { pool_.Finish(); }

void FileSnapshots::Read(std::size_t file, Slot& slot, bool again) const {
  const std::size_t index = files_[file];
  const platform::ListedName& name = listed_.listing.names[index];
  // A listing that describes its entries itself (Windows) read them when it was made.
  slot.writes_before = name.entry ? listed_.writes_before : written_.Count();
  std::optional<platform::DirectoryEntry> entry;
  if (again && name.entry) {
    if (auto now = folder_.Describe(name.name); now.ok()) entry = std::move(*now);
    slot.writes_before = written_.Count();
  } else {
    entry = folder_.DescribeListed(listed_.listing, index);
  }
  slot.snapshot.reset();
  if (!entry || IsFolder(*entry)) return;
  slot.snapshot.emplace();
  slot.snapshot->ReadInfo(folder_, prefix_ + entry->name, *entry);
}

bool FileSnapshots::Next(TCurrent& current) {
  while (next_ < files_.size()) {
    const std::size_t file = next_++;
    pool_.Await(file);
    Slot& slot = slots_[file % slots_.size()];
    if (slot.snapshot && written_.WrittenSince(slot.snapshot->Identity, slot.writes_before)) {
      Read(file, slot, true);
    }
    if (!slot.snapshot) continue;
    // Copied, not moved: current keeps the storage of its own thread, the slot that of the
    // thread that reads it, and no block is freed by a thread other than the one that took it.
    current = *slot.snapshot;
    return true;
  }
  return false;
}

}  // namespace stampwise
