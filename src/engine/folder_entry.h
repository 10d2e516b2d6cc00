#pragma once
// An open folder as the folder above it lists it: how a rename inside it, which moves its own
// stamps, is recorded and put back.
#include <optional>

#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

struct FolderAsEntry {
  platform::Folder above;
  platform::DirectoryEntry entry;  // described now
};

// Reached by the folder's path and checked against its identity; fails for a root.
[[nodiscard]] platform::Result<FolderAsEntry> FolderAsEntryOf(const platform::Folder& folder);

// The same, with the folder above the last one kept open: the items renamed in a run come folder
// by folder. The entry is described again on each call, as each rename moves its stamps.
class FolderAbove {
 public:
  [[nodiscard]] platform::Result<FolderAsEntry> Of(const platform::Folder& folder);

 private:
  std::optional<FolderAsEntry> last_;
};

}  // namespace stampwise
