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

}  // namespace stampwise::platform::posix
