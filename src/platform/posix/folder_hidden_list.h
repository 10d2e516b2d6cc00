#pragma once
// The one place through which an open folder's .hidden is read and written. Reading is done once
// and kept while the file stays the same one, so a listing reads it once, not once per entry.
// Changes are made one at a time, in the order they are asked for: a change holds the place from
// its preparation until it is committed or dropped.
#include <sys/stat.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/folder.h"
#include "platform/posix/hidden_list.h"
#include "platform/replacement_file.h"
#include "platform/status.h"

namespace stampwise::platform::posix {

// Which file was read: a list replaced or changed in place since reads anew.
struct HiddenListKey {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const HiddenListKey& other) const;
};

// A change of the list ready to be put in place. Until it is committed, the list and the folder
// are as they were; dropping it removes the new file and gives the folder its stamps back.
class PendingHiddenList {
 public:
  PendingHiddenList(PendingHiddenList&& other) noexcept;
  PendingHiddenList& operator=(PendingHiddenList&&) noexcept = delete;
  ~PendingHiddenList();

  // Puts the new list in place (or removes the list, unless it is another file or holds bytes
  // now) and gives the folder back the stamps it had before: rewriting the list is no change of
  // the folder.
  [[nodiscard]] Status Commit();

 private:
  friend class FolderHiddenList;
  PendingHiddenList(std::unique_lock<std::mutex> lock, Folder folder, struct stat folder_status);

  std::unique_lock<std::mutex> lock_;
  Folder folder_;
  struct stat folder_status_;  // the folder's stamps before the change
  std::optional<ReplacementFile> replacement_;
  // The list to remove instead, as it was read.
  struct Removal {
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::optional<Removal> removal_;
};

class FolderHiddenList {
 public:
  // The names listed now; none when there is no list, or it is not a regular file of at most
  // kMaxHiddenListSize, or it cannot be read. A link is never followed.
  std::shared_ptr<const HiddenNames> Names(int dir_fd) const;
  // Whether the folder holds an entry named .hidden, of any kind.
  [[nodiscard]] static bool Exists(int dir_fd);

  // Prepares the list after edit, keeping the owner and mode of the one there. Fails, changing
  // nothing, when the list cannot be read (it is a link, a FIFO, too large, ...), the new list
  // cannot be written, or the folder's stamps could not be put back afterwards.
  [[nodiscard]] Result<PendingHiddenList> Prepare(const Folder& folder,
                                                  const HiddenListEdit& edit) const;
  // Prepares the removal of a list that holds no byte (the one a run created, once its undo has
  // taken its names out); nothing is done for a list that holds any, that is no regular file,
  // or that is not there. Fails, changing nothing, when the folder's stamps cannot be set.
  [[nodiscard]] Result<PendingHiddenList> PrepareRemoval(const Folder& folder) const;

 private:
  friend class PendingHiddenList;
  void Forget() const;

  mutable std::mutex change_;  // held by a pending change
  mutable std::mutex cache_;
  mutable std::optional<HiddenListKey> key_;
  mutable std::shared_ptr<const HiddenNames> names_;
};

}  // namespace stampwise::platform::posix
