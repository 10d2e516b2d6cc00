#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/folder.h"
#include "platform/posix/dos_attrib.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/file_time.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/item_metadata.h"
#include "platform/posix/native_path.h"
#include "platform/posix/open_item.h"

namespace stampwise::platform {

Status Folder::SetTimes(const DirectoryEntry& item, const StampWrite& times) const {
  const auto name = posix::SystemPath(item.name);
  if (!name) return FileError::NameNotRepresentable;
  const int dir_fd = state_->fd.get();
  if (!times.created || times.created_optional) {
    // The accessed and modified stamps alone need no descriptor: a write relative to the
    // folder that never follows a link, once the entry is known to be the item. So does a
    // created time that stays in the second of the item's birth time.
    const auto status = posix::StatItem(dir_fd, name->c_str(), item.identity);
    if (!status.ok()) return status.error();
    if (posix::LeavesCreatedAsItIs(*status, times)) {
      return posix::SetAccessedAndModified(dir_fd, name->c_str(), times);
    }
  }
  auto held = posix::HoldItem(dir_fd, name->c_str(), item.identity);
  if (!held.ok()) return held.error();
  return posix::SetItemTimes(*held, dir_fd, name->c_str(), times);
}

Status Folder::SetAttributes(const DirectoryEntry& item, std::uint32_t attributes) const {
  const auto name = posix::SystemPath(item.name);
  if (!name) return FileError::NameNotRepresentable;
  auto held = posix::HoldItem(state_->fd.get(), name->c_str(), item.identity);
  if (!held.ok()) return held.error();
  return posix::SetItemAttributes(*held, *this, *name, attributes);
}

Status Folder::SetCompression(const DirectoryEntry& item, bool compressed) const {
  const auto name = posix::SystemPath(item.name);
  if (!name) return FileError::NameNotRepresentable;
  auto held = posix::HoldItem(state_->fd.get(), name->c_str(), item.identity);
  if (!held.ok()) return held.error();
  return posix::SetItemCompression(*held, compressed);
}

}  // namespace stampwise::platform
