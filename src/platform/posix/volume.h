#pragma once
// What a mounted volume offers: remembered per mount, since the engine asks for every item.
#include <cstdint>
#include <string>

#include "platform/posix/entry_status.h"

namespace stampwise::platform::posix {

// Whether the volume holding an entry is NTFS (answers the NTFS attribute xattr); path names
// the entry, status is its statx result.
bool IsNtfsVolume(const char* path, const EntryStatus& status);

// Whether the volume refused user extended attributes before; a refusal is remembered by
// NoteUserXattrsUnsupported.
bool UserXattrsUnsupported(const EntryStatus& status);
void NoteUserXattrsUnsupported(const EntryStatus& status);

// The statfs type of the volume holding path ("ext4", "tmpfs", ...); empty when it cannot be
// asked.
std::u16string FileSystemTypeName(const char* path, const EntryStatus& status);

}  // namespace stampwise::platform::posix
