#pragma once
// An open folder as the folder above it lists it: how a rename inside it, which moves its own
// stamps, is recorded and put back.
#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

struct FolderAsEntry {
  platform::Folder above;
  platform::DirectoryEntry entry;  // described now
};

// Reached by the folder's path and checked against its identity; fails for a root.
[[nodiscard]] platform::Result<FolderAsEntry> FolderAsEntryOf(const platform::Folder& folder);

}  // namespace stampwise
