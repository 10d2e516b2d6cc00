#pragma once
// One recorded item put back as it stood before its run, in the writer's order: the name, the
// photo's bytes and its sidecars', the stamps, and the attributes last; or left alone, with the
// reason, when it is gone, another item, or changed again since the run.
#include <optional>
#include <vector>

#include "engine/contents_edit.h"
#include "engine/folder_entry.h"
#include "engine/run_record.h"
#include "engine/run_recorder.h"
#include "engine/undo_sidecars.h"
#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

// The byte changes an item's record holds after it: of its own file and of its sidecars, the
// last first.
struct RecordedChanges {
  std::vector<ContentsEdit> edits;
  std::vector<RecordedSidecar> sidecars;
  [[nodiscard]] bool empty() const { return edits.empty() && sidecars.empty(); }
};

// Where the item is now.
struct FoundItem {
  platform::Folder folder;
  platform::DirectoryEntry entry;
};

// folder: the item's folder, opened by its recorded path (an undo opens each folder once for the
// items in a row that share it).
[[nodiscard]] platform::Result<FoundItem> FindRecordedItem(
    const RecordedItem& item, const platform::Result<platform::Folder>& folder);

// Checks that every value the run wrote is still the one it wrote (or the one before, where its
// write did not get that far), in the item's sidecars too; simulated holds the files a
// simulation would have put back already.
[[nodiscard]] platform::Status CheckUnchangedSinceRun(const FoundItem& found,
                                                      const RecordedItem& item,
                                                      const RecordedChanges& changes,
                                                      const SimulatedFiles& simulated);

// The entry as PutBack would leave it: its name and its stamps.
[[nodiscard]] platform::DirectoryEntry AsPutBack(const FoundItem& found, const RecordedItem& item,
                                                 const RecordedChanges& changes);

// Writes the recorded values back; recorder (when given) records the undo first.
[[nodiscard]] platform::Status PutBack(FoundItem& found, const RecordedItem& item,
                                       const RecordedChanges& changes, RunRecorder* recorder,
                                       FolderAbove& folders_above);

}  // namespace stampwise
