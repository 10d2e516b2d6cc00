#pragma once
// The open folders of a run of paths: the items of a selection mostly share a folder, which is
// opened once for the items that follow in it.
#include <optional>
#include <string>

#include "platform/folder.h"

namespace stampwise::platform {

class FolderOfItems {
 public:
  // The folder that holds path, open; null when it cannot be opened (asked again for the next
  // path in it).
  [[nodiscard]] const Folder* Of(const std::u16string& path);

 private:
  std::u16string path_;  // of folder_
  std::optional<Folder> folder_;
};

}  // namespace stampwise::platform
