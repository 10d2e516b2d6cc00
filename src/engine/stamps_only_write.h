#pragma once
// A file's write that is its stamps alone: no other step of the writer has anything to change
// (no photo date, rename, compression or attribute bits), so it touches that item and nothing
// else, and may be made while the run goes on to the next items.
#include "engine/current.h"
#include "engine/item_recorder.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace stampwise {

// Whether the write of item, as computed, is such a write.
[[nodiscard]] bool WritesStampsOnly(const TCurrent& item, const TFile& files);
// Its part in the run's order: the run's record learns of it, and the stamps to write come
// back, which Folder::SetTimes of the item's entry as read then writes.
[[nodiscard]] platform::Result<platform::StampWrite> RecordStampsWrite(const TCurrent& item,
                                                                       ItemRecorder* recorder);
// The item as its folder lists it: the name it had when read, and its identity.
[[nodiscard]] platform::DirectoryEntry EntryAsRead(const TCurrent& item);

}  // namespace stampwise
