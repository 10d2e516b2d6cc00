/*
 * Opens one folder on a background thread, and lists it if asked, before the caller needs it. Ask
 * leaves a request and wakes Work; Take waits for the result and hands it over if it is for the
 * same folder. The lock guards the request, the result and the working flag, and one condition
 * variable signals both new work and finished work. A new Ask waits for the running request and
 * drops a result nobody took.
 */
#include "engine/folder_ahead.h"

#include <utility>

namespace stampwise {

FolderAhead::~FolderAhead() {
  std::unique_lock held(lock_);
  changed_.wait(held, [this] { return !working_; });
}

void FolderAhead::Ask(const platform::Folder& parent, const platform::DirectoryEntry& child,
                      bool list) {
  std::unique_lock held(lock_);
  changed_.wait(held, [this] { return !working_; });
  request_.emplace(Request{parent, child, list});
  opened_.reset();
  working_ = true;
  if (!thread_.joinable()) {
    thread_ = std::jthread([this](const std::stop_token& stop) { Work(stop); });
  }
  changed_.notify_all();
}

std::optional<FolderAhead::Opened> FolderAhead::Take(const platform::Folder& parent,
                                                     const platform::DirectoryEntry& child) {
  std::unique_lock held(lock_);
  // A question about another folder leaves the stored request and result in place.
  if (!request_ || !Same(*request_, parent, child)) return std::nullopt;
  changed_.wait(held, [this] { return !working_; });
  request_.reset();
  std::optional<Opened> opened = std::exchange(opened_, std::nullopt);
  held.unlock();
  // One that failed to open is opened again in its turn, so that the failure is of that moment.
  if (!opened || !opened->folder.ok()) return std::nullopt;
  // Opened a while ago: the name must still be that folder, not one put in its place since.
  const auto now = parent.Describe(child.name);
  if (!now.ok() || now->identity != child.identity || now->is_link) return std::nullopt;
  return opened;
}

bool FolderAhead::Same(const Request& request, const platform::Folder& parent,
                       const platform::DirectoryEntry& child) {
  return request.child.identity == child.identity && request.child.name == child.name &&
         request.parent.Identity() == parent.Identity() && request.parent.Path() == parent.Path();
}

void FolderAhead::Work(const std::stop_token& stop) {
  std::unique_lock held(lock_);
  // With a stop requested and no work pending, the wait returns false and the thread ends.
  while (changed_.wait(held, stop, [this] { return working_; })) {
    // Copied so that the slow opening and listing run without the lock.
    const Request request = *request_;
    held.unlock();
    Opened opened{request.parent.OpenChild(request.child), std::nullopt};
    if (request.list && opened.folder.ok()) opened.listed = ListNames(*opened.folder, written_);
    held.lock();
    opened_.emplace(std::move(opened));
    working_ = false;
    changed_.notify_all();
  }
}

}  // namespace stampwise
