#pragma once
// The XMP sidecars a photo's item changed, put back with the photo: each found in the photo's
// folder by its name and identity, left alone (and the item with it) when it is gone, another
// file, or changed since the run.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/run_record.h"
#include "engine/run_recorder.h"
#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

// The sidecars of one item, each once, its edits last first, from the entries read backwards.
void AddRecordedSidecar(std::vector<RecordedSidecar>& sidecars, RecordedSidecar sidecar);

// The files a simulated undo would already have put back, as they would then stand: a sidecar
// met in the run's walk is an item of its own after its photo, so the real undo puts it back
// before it checks the photo's sidecars.
class SimulatedFiles {
 public:
  struct File {
    std::u16string name_now;            // where it still is
    platform::DirectoryEntry put_back;  // the name and stamps the undo would give it
  };
  void Add(const platform::FileIdentity& folder, File file);
  // None when the undo would not have put the file back.
  [[nodiscard]] const File* Of(const platform::FileIdentity& folder,
                               const platform::FileIdentity& file) const;

 private:
  using Key =
      std::pair<std::pair<std::uint64_t, std::uint64_t>, std::pair<std::uint64_t, std::uint64_t>>;
  static Key KeyOf(const platform::FileIdentity& folder, const platform::FileIdentity& file);
  std::map<Key, File> files_;
};

// Whether every sidecar is there and holds, where the run changed it, what it wrote or what was
// there before, with the modified stamp the run left it; a sidecar in simulated is judged as the
// undo would have left it.
[[nodiscard]] platform::Status CheckSidecars(const platform::Folder& folder,
                                             const std::vector<RecordedSidecar>& sidecars,
                                             const SimulatedFiles& simulated);

// Puts their bytes and stamps back; recorder (when given) records each change first.
[[nodiscard]] platform::Status PutSidecarsBack(const platform::Folder& folder,
                                               const std::vector<RecordedSidecar>& sidecars,
                                               RunRecorder* recorder);

}  // namespace stampwise
