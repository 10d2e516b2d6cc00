#pragma once
// The record a real run keeps as it goes: each item as it stood before its first write and what
// the writer is about to write, then the photo bytes it changes and those of the photo's
// sidecars.
#include <string>

#include <optional>

#include "engine/folder_entry.h"
#include "engine/item_recorder.h"
#include "engine/run_record_file.h"

namespace stampwise {

class RunRecorder final : public ItemRecorder {
 public:
  explicit RunRecorder(RunRecordWriter writer) : writer_(std::move(writer)) {}

  [[nodiscard]] const std::string& Name() const { return writer_.Name(); }

  [[nodiscard]] platform::Status BeforeWrite(const TCurrent& item,
                                             const PlannedWrite& plan) override;
  [[nodiscard]] platform::Status BeforeContentsChange(
      const platform::File& file, const platform::ContentsChange& change) override;
  [[nodiscard]] platform::Status BeforeSidecarChange(
      const platform::File& file, const platform::DirectoryEntry& sidecar,
      const platform::ContentsChange& change) override;
  // An item whose values are known already (an undo's).
  [[nodiscard]] platform::Status Record(const RecordedItem& item);
  // Ends the record; failed: items whose write failed.
  [[nodiscard]] platform::Status Finish(std::uint32_t failed);
  [[nodiscard]] std::uint32_t Recorded() const { return recorded_; }

  // The stamps of the folder that lists an item about to be renamed.
  [[nodiscard]] std::optional<RecordedStamps> FolderStamps(const platform::Folder& folder);

 private:
  RunRecordWriter writer_;
  std::uint32_t recorded_ = 0;
  FolderAbove folders_above_;
};

// The bits a writer sets (read-only, hidden, system, archive, not content indexed).
inline constexpr std::uint32_t kRecordedAttributeBits = 0x1 | 0x2 | 0x4 | 0x20 | 0x2000;

// The item's stamps as the entry gives them, to the nanosecond where the system keeps it.
[[nodiscard]] RecordedStamps StampsOf(const platform::DirectoryEntry& entry);

// The write that gives an item back the accessed and modified stamps recorded.
[[nodiscard]] platform::StampWrite AccessedAndModified(const RecordedStamps& stamps);

}  // namespace stampwise
