#pragma once
// A directory entry as the engine sees it: Windows attribute bits and file times.
#include <string_view>

#include "platform/file_system.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform::posix {

// path names the entry (for its extended attributes), name is its last component as stored.
// A folder being listed passes itself as dir_fd with the entry's name in it, so that the
// attributes are read without walking the path again.
DirectoryEntry DescribeEntry(const char* path, std::string_view name, const EntryStatus& status,
                             int dir_fd = -1, const char* name_in_dir = nullptr);

}  // namespace stampwise::platform::posix
