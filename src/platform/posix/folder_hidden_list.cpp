/*
 * Reads an open folder's hidden list through a cache and changes it in two steps. Names checks the
 * list's current status against the cached key and parses the file only when they differ. Prepare
 * and PrepareRemoval lock change_, read the list directly and pass the lock on to a
 * PendingHiddenList, which keeps it until destroyed, even after Commit. Commit swaps in or removes
 * the list, drops the cache and restores the folder's stamps. The cache has its own mutex, so
 * listings do not wait for a pending change; where both are held, change_ is taken first.
 */
#include "platform/posix/folder_hidden_list.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>

#include "platform/backend_access.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/open_item.h"
#include "platform/text.h"

namespace stampwise::platform::posix {

namespace {

// With exists false the contents stay empty, so Prepare edits a missing list as if it were an
// empty one.
struct ListFile {
  bool exists = false;
  std::string contents;
  struct stat status {};
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The change time is part of the key because the modified time can be set back by hand: a rewrite
// of equal length with its old modified time restored still differs here.
HiddenListKey KeyOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool Usable(const struct stat& status) {
  return S_ISREG(status.st_mode) &&
         static_cast<std::uint64_t>(status.st_size) <= kMaxHiddenListSize;
}

// The list as it is now. Only a regular file of bounded size is opened (a FIFO or a device
// never is), never through a link, and it must still be that file once open.
Result<ListFile> ReadListFile(int dir_fd) {
  ListFile list;
  if (::fstatat(dir_fd, kHiddenListName, &list.status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return list;
    return LastError();
  }
  if (!Usable(list.status)) return FileError::HiddenListUnusable;
  const UniqueFd fd =
      OpenNoAtime(dir_fd, kHiddenListName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // ELOOP means a link took the name after the fstatat above, so it counts as unusable like any
  // other link.
  if (!fd) return errno == ELOOP ? Result<ListFile>(FileError::HiddenListUnusable) : LastError();
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return LastError();
  // The name may have been given to another file between the two calls, so type, size and identity
  // are checked again on what was opened.
  if (!Usable(opened) || opened.st_ino != list.status.st_ino ||
      opened.st_dev != list.status.st_dev) {
    return FileError::HiddenListUnusable;
  }
  // One byte above the limit shows a list that grew after its size was checked.
  const auto bytes = ReadUpTo(fd.get(), kMaxHiddenListSize + 1);
  if (!bytes.ok()) return bytes.error();
  if (bytes->size() > kMaxHiddenListSize) return FileError::HiddenListUnusable;
  list.exists = true;
  // This status was taken before the read: contents changed meanwhile are then cached under the
  // older stamps, not under the new ones that would make them look current.
  list.status = opened;
  list.contents.assign(bytes->begin(), bytes->end());
  return list;
}

// The new list takes the owner and mode of the old one; a new list those of any new file.
Status KeepOwnerAndMode(int fd, const ListFile& old) {
  if (!old.exists) return {};
  struct stat created {};
  if (::fstat(fd, &created) != 0) return LastError();
  // Changing the owner can need privileges, so it is tried only when owner or group differs. It
  // comes before fchmod because a change of owner may clear the set-user and set-group bits.
  if ((created.st_uid != old.status.st_uid || created.st_gid != old.status.st_gid) &&
      ::fchown(fd, old.status.st_uid, old.status.st_gid) != 0) {
    return LastError();
  }
  // The mask drops the file type: 0100644 becomes 0644.
  if (::fchmod(fd, old.status.st_mode & 07777) != 0) return LastError();
  return {};
}

// Restores access and modified time; the change time cannot be set and moves on. Prepare and
// PrepareRemoval also call it with the current stamps, to learn early whether setting them is
// permitted.
Status PutStampsBack(int dir_fd, const struct stat& status) {
  const timespec stamps[2] = {status.st_atim, status.st_mtim};
  return ::futimens(dir_fd, stamps) == 0 ? Status() : Status(LastError());
}

// Removes the list read as device and inode while it is still that file and holds nothing.
Status RemoveEmptyList(int dir_fd, dev_t device, ino_t inode) {
  // Looked up again because other programs do not take change_: a list gone, replaced or filled
  // since it was read is left as it is, and that counts as success.
  struct stat status {};
  if (::fstatat(dir_fd, kHiddenListName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Status() : Status(LastError());
  }
  if (status.st_dev != device || status.st_ino != inode || !S_ISREG(status.st_mode) ||
      status.st_size != 0) {
    return {};
  }
  return ::unlinkat(dir_fd, kHiddenListName, 0) == 0 ? Status() : Status(LastError());
}

}  // namespace

bool HiddenListKey::operator==(const HiddenListKey& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

PendingHiddenList::PendingHiddenList(std::unique_lock<std::mutex> lock, Folder folder,
                                     struct stat folder_status)
    : lock_(std::move(lock)), folder_(std::move(folder)), folder_status_(folder_status) {}

PendingHiddenList::PendingHiddenList(PendingHiddenList&& other) noexcept
    : lock_(std::move(other.lock_)),
      folder_(std::move(other.folder_)),
      folder_status_(other.folder_status_),
      replacement_(std::move(other.replacement_)),
      removal_(other.removal_) {
  // A moved-from optional still holds a value. Without the reset, the destructor of other would
  // put the stamps back a second time, through a folder it no longer has.
  other.replacement_.reset();
  other.removal_.reset();
}

PendingHiddenList::~PendingHiddenList() {
  // Nothing to undo after a Commit, which empties replacement_, or for a pending removal, which
  // has created no file.
  if (!replacement_) return;
  // The new file goes, and with it the change of the folder's stamps its name made.
  replacement_.reset();
  (void)PutStampsBack(FolderAccess::Of(folder_).fd.get(), folder_status_);
}

Status PendingHiddenList::Commit() {
  if (!replacement_ && !removal_) return {};
  const Folder::State& state = FolderAccess::Of(folder_);
  Status committed;
  if (replacement_) {
    committed = replacement_->Commit();
    // Dropped before the stamps are restored, so that nothing it does to the folder comes after
    // them. It also leaves the destructor and a second Commit with nothing to do.
    replacement_.reset();
  } else {
    committed = RemoveEmptyList(state.fd.get(), removal_->device, removal_->inode);
    removal_.reset();
  }
  state.hidden_list.Forget();
  const Status restored = PutStampsBack(state.fd.get(), folder_status_);
  // The stamps are put back even when the commit failed, but the commit's error is the one
  // reported.
  return committed.ok() ? restored : committed;
}

std::shared_ptr<const HiddenNames> FolderHiddenList::Names(int dir_fd) const {
  static const auto kNone = std::make_shared<const HiddenNames>();
  struct stat status {};
  if (::fstatat(dir_fd, kHiddenListName, &status, AT_SYMLINK_NOFOLLOW) != 0 || !Usable(status)) {
    return kNone;
  }
  {
    const std::lock_guard lock(cache_);
    if (key_ && *key_ == KeyOf(status)) return names_;
  }
  // Read outside the cache lock, so a slow disk does not hold up other callers. Two threads may
  // both read the list; the later one's result stays cached, and each keeps its names alive
  // through its own pointer.
  const auto list = ReadListFile(dir_fd);
  if (!list.ok() || !list->exists) return kNone;
  auto names = std::make_shared<const HiddenNames>(ParseHiddenList(list->contents));
  const std::lock_guard lock(cache_);
  // Keyed by the file actually read, which may not be the one the first fstatat saw.
  key_ = KeyOf(list->status);
  names_ = names;
  return names;
}

bool FolderHiddenList::Exists(int dir_fd) {
  struct stat status {};
  // Any failure but ENOENT counts as present, since absence is then not proven.
  return ::fstatat(dir_fd, kHiddenListName, &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

void FolderHiddenList::Forget() const {
  const std::lock_guard lock(cache_);
  key_.reset();
  names_.reset();
}

Result<PendingHiddenList> FolderHiddenList::Prepare(const Folder& folder,
                                                    const HiddenListEdit& edit) const {
  // Locked before the list is read, so the edit builds on the outcome of the previous change and
  // cannot overwrite it.
  std::unique_lock lock(change_);
  const int dir_fd = FolderAccess::Of(folder).fd.get();
  if (!IsListableName(edit.name) ||
      (edit.kind == HiddenListEdit::Kind::Rename && !IsListableName(edit.new_name))) {
    return FileError::NameNotListable;
  }
  const auto list = ReadListFile(dir_fd);
  if (!list.ok()) return list.error();
  struct stat folder_status {};
  if (::fstat(dir_fd, &folder_status) != 0) return LastError();
  PendingHiddenList pending(std::move(lock), folder, folder_status);
  const std::string contents = EditHiddenList(list->contents, edit);
  // An edit without effect returns a pending change whose Commit does nothing, so no file is
  // created.
  if (contents == list->contents) return pending;
  // Only who may set the folder's stamps may rewrite its list: they are put back afterwards.
  if (const Status stamps = PutStampsBack(dir_fd, folder_status); !stamps.ok())
    return stamps.error();

  auto replacement = folder.CreateReplacement(PathFromNative(kHiddenListName));
  if (!replacement.ok()) return replacement.error();
  // Stored in pending before the steps that can fail: from here an early return removes the new
  // file and restores the stamps through the destructor.
  pending.replacement_.emplace(std::move(*replacement));
  const int fd = ReplacementAccess::Of(*pending.replacement_).fd.get();
  if (const Status kept = KeepOwnerAndMode(fd, *list); !kept.ok()) return kept.error();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.data());
  if (const Status written = pending.replacement_->Append(std::span(bytes, contents.size()));
      !written.ok()) {
    return written.error();
  }
  return pending;
}

Result<PendingHiddenList> FolderHiddenList::PrepareRemoval(const Folder& folder) const {
  std::unique_lock lock(change_);
  const int dir_fd = FolderAccess::Of(folder).fd.get();
  struct stat folder_status {};
  if (::fstat(dir_fd, &folder_status) != 0) return LastError();
  PendingHiddenList pending(std::move(lock), folder, folder_status);
  const auto list = ReadListFile(dir_fd);
  // Unlike in Prepare, a list that cannot be read is no error here: there is just nothing to
  // remove.
  if (!list.ok() || !list->exists || !list->contents.empty()) return pending;
  if (const Status stamps = PutStampsBack(dir_fd, folder_status); !stamps.ok()) {
    return stamps.error();
  }
  // Only the identity is kept; Commit checks it, and that the list is still empty, just before
  // removing it.
  pending.removal_ = PendingHiddenList::Removal{list->status.st_dev, list->status.st_ino};
  return pending;
}

}  // namespace stampwise::platform::posix
