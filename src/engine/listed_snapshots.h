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

class FileSnapshots {
 public:
  // Starts reading the files of listed (the entries that are not folders) on pool.
  FileSnapshots(ReadAheadPool& pool, const WrittenItems& written, platform::Folder folder,
                std::u16string prefix, ListedNames listed);
  ~FileSnapshots();
  FileSnapshots(const FileSnapshots&) = delete;
  FileSnapshots& operator=(const FileSnapshots&) = delete;

  // The next file's snapshot, in listing order, as it stands now; false when none is left.
  // Entries gone since the listing are left out.
  [[nodiscard]] bool Next(TCurrent& current);

 private:
  struct Slot {
    std::optional<TCurrent> snapshot;  // none: gone, or a folder
    std::uint64_t writes_before = 0;   // the writes finished when it was read
  };
  // On a pool thread.
  void Read(std::size_t file, Slot& slot, bool again) const;

  ReadAheadPool& pool_;
  const WrittenItems& written_;
  const platform::Folder folder_;
  const std::u16string prefix_;
  const ListedNames listed_;
  std::vector<std::size_t> files_;  // indices into the listing
  std::vector<Slot> slots_;         // file n in slot n % pool window
  std::size_t next_ = 0;
};

}  // namespace stampwise
