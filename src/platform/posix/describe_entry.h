#pragma once
// A directory entry as the engine sees it: Windows attribute bits and file times.
#include <string_view>

#include "platform/file_system.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/hidden_list.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform::posix {

// The entry name (as stored) of the open folder dir_fd, status its statx result; listed the
// names of the folder's .hidden.
DirectoryEntry DescribeEntry(int dir_fd, const char* name, const EntryStatus& status,
                             const HiddenNames& listed);

// The attribute bits of an item reached through target (NTFS bits, or the mode and
// user.DOSATTRIB elsewhere), and its created time; name is its last component, listed whether
// its folder's .hidden lists it (which counts only where the volume is not NTFS).
struct StoredAttributes {
  std::uint32_t attributes = 0;
  FileTime created = 0;
};
StoredAttributes ReadStoredAttributes(const XattrTarget& target, std::string_view name,
                                      const EntryStatus& status, bool link_to_folder, bool listed);

}  // namespace stampwise::platform::posix
