#pragma once
// A directory entry as the engine sees it: Windows attribute bits and file times.
#include <string_view>

#include "platform/file_system.h"
#include "platform/posix/entry_status.h"

namespace stampwise::platform::posix {

// path names the entry (for its extended attributes), name is its last component as stored.
DirectoryEntry DescribeEntry(const char* path, std::string_view name, const EntryStatus& status);

}  // namespace stampwise::platform::posix
