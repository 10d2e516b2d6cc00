#pragma once
// What a mounted volume offers: remembered per mount, since the engine asks for every item.
#include <cstdint>
#include <string>

#include "platform/posix/entry_status.h"
#include "platform/posix/xattr.h"

namespace stampwise::platform::posix {

// Whether the volume holding an entry is NTFS (answers the NTFS attribute xattr); target is the
// entry, status its statx result.
bool IsNtfsVolume(const XattrTarget& target, const EntryStatus& status);

// Whether the volume refused user extended attributes before; a refusal is remembered by
// NoteUserXattrsUnsupported.
bool UserXattrsUnsupported(const EntryStatus& status);
void NoteUserXattrsUnsupported(const EntryStatus& status);

// The statfs type of the volume holding the open item fd ("ext4", "tmpfs", ...); empty when it
// cannot be asked.
std::u16string FileSystemTypeName(int fd, const EntryStatus& status);

// Whether a write of the contents of the open file fd leaves its attribute bits as they were: on
// the local file systems where they live in user.DOSATTRIB and its mode alone, which no write
// touches. NTFS (ntfs-3g sets the archive bit), shares and FUSE volumes are not counted in.
bool ContentsWritesKeepAttributes(int fd, const EntryStatus& status);

}  // namespace stampwise::platform::posix
