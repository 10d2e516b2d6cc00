#pragma once
// A directory entry as the engine sees it: Windows attribute bits and file times.
#include <string_view>

#include "platform/file_system.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform::posix {

// The entry name (as stored) of the open folder dir_fd, status its statx result.
DirectoryEntry DescribeEntry(int dir_fd, const char* name, const EntryStatus& status);

// The attribute bits of an item reached through target (NTFS bits, or the mode and
// user.DOSATTRIB elsewhere), and its created time; name is its last component.
struct StoredAttributes {
  std::uint32_t attributes = 0;
  FileTime created = 0;
};
StoredAttributes ReadStoredAttributes(const XattrTarget& target, std::string_view name,
                                      const EntryStatus& status, bool link_to_folder);

}  // namespace stampwise::platform::posix
