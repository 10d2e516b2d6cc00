#pragma once
// A file's write that is its photo date and its stamps alone: a photo or video with no sidecar
// to mirror into, whose date the patcher can take (a JPEG's in place, or rewritten from its
// packet on), and no rename, compression or attribute bits to write. Its record and its patch
// are made in the run's order; the write itself, a journalled patch whose flushes are most of
// its time, may be made on another thread while the run goes on, where several such writes'
// flushes are served at once.
#include <optional>

#include "engine/current.h"
#include "engine/item_recorder.h"
#include "engine/photo_date.h"
#include "engine/xmp_sidecars.h"
#include "model/records.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

class PhotoWriteAhead {
 public:
  // The write of item as computed, its record made; nullopt when it is not such a write, and
  // nothing of it was recorded.
  [[nodiscard]] static std::optional<PhotoWriteAhead> Plan(const TCurrent& item, const TFile& files,
                                                           SidecarLedger& sidecars,
                                                           ItemRecorder* recorder);

  // In the writer's order: the stamps, the patch, the stamps again (the patch moved the
  // modified one). The first failure is the item's, a failure met in planning after the stamps.
  [[nodiscard]] platform::Status Write();

  // Whether its patch goes through the journal (in several places, or grown), whose flushes
  // make it slow; else it is one write over bytes of equal length.
  [[nodiscard]] bool Flushes() const;

  [[nodiscard]] const platform::Folder& Folder() const { return folder_; }
  [[nodiscard]] const platform::DirectoryEntry& Entry() const { return entry_; }

 private:
  PhotoWriteAhead(platform::Folder folder, platform::DirectoryEntry entry, platform::File file)
      : folder_(std::move(folder)), entry_(std::move(entry)), file_(std::move(file)) {}

  platform::Folder folder_;
  platform::DirectoryEntry entry_;
  platform::File file_;
  platform::Status recorded_;  // the record's refusal: nothing is written
  platform::StampWrite times_;
  platform::Result<PlannedPhotoPatch> patch_ = PlannedPhotoPatch{};
};

}  // namespace stampwise
