#pragma once
// The metadata writes of one held item: stamps, attribute bits, NTFS compression.
#include <string>

#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/posix/open_item.h"
#include "platform/status.h"

namespace stampwise::platform::posix {

// The accessed and modified stamps of an entry of dir_fd, never through a link.
[[nodiscard]] Status SetAccessedAndModified(int dir_fd, const char* name, const StampWrite& times);
// The same through an open descriptor of the item.
[[nodiscard]] Status SetDescriptorTimes(int fd, const StampWrite& times);

// Whether the created time of times leaves the item's as it stands: one that only cuts the
// fraction (StampWrite::created_optional) of a birth time in its second changes nothing the
// system shows to the second, so nothing is written for it, nor opened.
[[nodiscard]] bool LeavesCreatedAsItIs(const EntryStatus& status, const StampWrite& times);

// All the stamps asked for. A created time the item cannot keep (a link, a volume without user
// extended attributes, a special file) fails with the reason.
[[nodiscard]] Status SetItemTimes(const HeldItem& item, int dir_fd, const char* name,
                                  const StampWrite& times);

// folder: the one that lists the item as name, whose .hidden lists it when it is hidden.
[[nodiscard]] Status SetItemAttributes(const HeldItem& item, const Folder& folder,
                                       const std::string& name, std::uint32_t attributes);

// ntfs-3g accepts the bit on an existing file without compressing it: the result says whether
// the item now reads as asked.
[[nodiscard]] Status SetItemCompression(const HeldItem& item, bool compressed);

}  // namespace stampwise::platform::posix
