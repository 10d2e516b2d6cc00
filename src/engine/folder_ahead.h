#pragma once
// Opens and lists the next sub-folder of a walk on a thread of its own while the run takes the
// files of the folder before it: on a local disk a listing costs the run's thread about as much
// as a folder's files' turns, and the two overlap. The folder is opened from its parent as the
// walk opens it (never through a link, checked to be the entry listed) and listed as the walk
// lists it; the walk takes it in its turn, or opens and lists it itself when another was asked.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "engine/listed_snapshots.h"
#include "engine/written_items.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

class FolderAhead {
 public:
  explicit FolderAhead(const WrittenItems& written) : written_(written) {}
  // Waits for the folder being opened.
  ~FolderAhead();
  FolderAhead(const FolderAhead&) = delete;
  FolderAhead& operator=(const FolderAhead&) = delete;

  struct Opened {
    platform::Result<platform::Folder> folder;
    std::optional<ListedNames> listed;  // none: not asked for, or the folder did not open
  };

  // Starts opening child of parent, and listing it when list; one not taken is dropped.
  void Ask(const platform::Folder& parent, const platform::DirectoryEntry& child, bool list);
  // What was asked for child of parent, once it is done, while the name is still that folder;
  // none when another was asked, or none, or it did not open, or the name is another item now.
  [[nodiscard]] std::optional<Opened> Take(const platform::Folder& parent,
                                           const platform::DirectoryEntry& child);

 private:
  struct Request {
    platform::Folder parent;
    platform::DirectoryEntry child;
    bool list = false;
  };
  void Work(const std::stop_token& stop);
  [[nodiscard]] static bool Same(const Request& request, const platform::Folder& parent,
                                 const platform::DirectoryEntry& child);

  const WrittenItems& written_;
  std::mutex lock_;
  std::condition_variable_any changed_;
  std::optional<Request> request_;  // asked for, not yet taken
  bool working_ = false;            // the thread opens request_ now
  std::optional<Opened> opened_;    // what it gave for request_
  std::jthread thread_;             // last: it stops and joins before the rest goes
};

}  // namespace stampwise
