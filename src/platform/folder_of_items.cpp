/*
 * Keeps one folder open until a path in another comes; a failed open leaves it empty. That change
 * ends the life of the pointer given before.
 */
#include "platform/folder_of_items.h"

#include <utility>

#include "platform/paths.h"

namespace stampwise::platform {

const Folder* FolderOfItems::Of(const std::u16string& path) {
  const std::u16string containing = ContainingFolder(path);
  if (!folder_ || containing != path_) {
    path_ = containing;
    folder_.reset();
    if (auto folder = Folder::Open(containing); folder.ok()) folder_.emplace(std::move(*folder));
  }
  return folder_ ? &*folder_ : nullptr;
}

}  // namespace stampwise::platform
