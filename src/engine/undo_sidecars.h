#pragma once
// The XMP sidecars a photo's item changed, put back with the photo: each found in the photo's
// folder by its name and identity, left alone (and the item with it) when it is gone, another
// file, or changed since the run.
#include <vector>

#include "engine/run_record.h"
#include "engine/run_recorder.h"
#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

// The sidecars of one item, each once, its edits last first, from the entries read backwards.
void AddRecordedSidecar(std::vector<RecordedSidecar>& sidecars, RecordedSidecar sidecar);

// Whether every sidecar is there and holds, where the run changed it, what it wrote or what was
// there before, with the modified stamp the run left it.
[[nodiscard]] platform::Status CheckSidecars(const platform::Folder& folder,
                                             const std::vector<RecordedSidecar>& sidecars);

// Puts their bytes and stamps back; recorder (when given) records each change first.
[[nodiscard]] platform::Status PutSidecarsBack(const platform::Folder& folder,
                                               const std::vector<RecordedSidecar>& sidecars,
                                               RunRecorder* recorder);

}  // namespace stampwise
