#pragma once
// Putting a recorded run back: every item, the last first, reported as a run reports its items.
#include <string>

#include "engine/current.h"
#include "engine/log.h"
#include "engine/process.h"
#include "engine/run_recorder.h"
#include "engine/run_state.h"
#include "engine/undo_item.h"
#include "engine/undo_sidecars.h"
#include "platform/status.h"

namespace stampwise {

struct UndoContext {
  std::string Record;  // the name of the run's record
  TCurrent& Current;
  TRun& Run;  // Simulate: say what would be done, and write nothing
  TLog& Log;
  ProcessObserver& Observer;
  RunRecorder* Recorder = nullptr;  // the undo's own record; none in a simulation
};

class TUndo {
 public:
  explicit TUndo(const UndoContext& context) : context_(context) {}

  // Fails before the first item when the record cannot be opened; a damaged part of it ends the
  // undo where it starts, with state 2 reported.
  [[nodiscard]] platform::Status Execute();

 private:
  void UndoItem(const RecordedItem& item, const RecordedChanges& changes);
  // A simulation renames no folder: the items inside one it would rename back are still where
  // the run put them.
  [[nodiscard]] std::u16string FolderNow(const std::u16string& recorded) const;

  UndoContext context_;
  struct FolderMove {
    std::u16string recorded;  // the path the undo would give the folder back
    std::u16string now;       // where it still is
  };
  std::vector<FolderMove> simulated_moves_;
  // A simulation writes no sidecar back: the photos' checks see them as it would leave them.
  SimulatedFiles simulated_files_;
  FolderAbove folders_above_;
  // The folder of the last item, kept for the next ones in it.
  std::u16string open_path_;
  platform::Result<platform::Folder> open_folder_ = platform::FileError::ReplacedSinceRun;
  const platform::Result<platform::Folder>& FolderOf(const std::u16string& path);
};

}  // namespace stampwise
