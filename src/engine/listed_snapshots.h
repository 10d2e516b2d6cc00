#pragma once
// A folder's entries, described by the read-ahead pool in listing order: the folders and links
// the walk enters or processes, and the snapshots of its files, each read ahead of its turn and
// read again when a write made since may have changed it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/current.h"
#include "engine/read_ahead.h"
#include "engine/written_items.h"
#include "platform/file_system.h"
#include "platform/folder.h"

namespace stampwise {

// The names of a folder, and how many writes had finished when they were read.
struct ListedNames {
  platform::FolderListing listing;
  std::uint64_t writes_before = 0;
};

// An unreadable folder lists nothing.
[[nodiscard]] ListedNames ListNames(const platform::Folder& folder, const WrittenItems& written);

struct FolderEntries {
  std::vector<platform::DirectoryEntry> sub_folders;  // in listing order
  std::vector<platform::DirectoryEntry> links;        // folder links
};

// The sub-folders and folder links of the listing; files are not described.
[[nodiscard]] FolderEntries DescribeFolders(ReadAheadPool& pool, const platform::Folder& folder,
                                            const platform::FolderListing& listing);

// Where the snapshots read ahead are kept, one per read of the pool's window, for a whole run: a
// snapshot's storage is taken and given back by the threads that read, never by the run's own at
// the end of each folder (a block freed by another thread than the one that took it costs both).
class SnapshotWindow {
 public:
  explicit SnapshotWindow(const ReadAheadPool& pool) : slots_(pool.Window()) {}

 private:
  friend class FileSnapshots;
  // A line of its own: neighbours are read by different threads.
  struct alignas(64) Slot {
    std::optional<TCurrent> snapshot;  // none: gone, or a folder
    std::uint64_t writes_before = 0;   // the writes finished when it was read
  };
  std::vector<Slot> slots_;  // file n in slot n % pool window
};

class FileSnapshots {
 public:
  // Starts reading the files of listed (the entries that are not folders) on pool, into window.
  FileSnapshots(ReadAheadPool& pool, SnapshotWindow& window, const WrittenItems& written,
                platform::Folder folder, std::u16string prefix, ListedNames listed);
  ~FileSnapshots();
  FileSnapshots(const FileSnapshots&) = delete;
  FileSnapshots& operator=(const FileSnapshots&) = delete;

  // The next file's snapshot, in listing order, as it stands now; false when none is left.
  // Entries gone since the listing are left out.
  [[nodiscard]] bool Next(TCurrent& current);

 private:
  using Slot = SnapshotWindow::Slot;
  // On a pool thread.
  void Read(std::size_t file, Slot& slot, bool again) const;

  ReadAheadPool& pool_;
  const WrittenItems& written_;
  const platform::Folder folder_;
  const std::u16string prefix_;
  const ListedNames listed_;
  std::vector<std::size_t> files_;  // indices into the listing
  std::vector<Slot>& slots_;
  // Written by the run for each file, while the threads read the members above: a line of its
  // own.
  alignas(64) std::size_t next_ = 0;
};

}  // namespace stampwise
