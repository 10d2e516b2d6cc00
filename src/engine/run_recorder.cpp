/*
 * Turns what the writer is about to do into entries of the run's record, each added before the
 * write it describes. BeforeWrite gathers an item's old and new values and passes them through
 * Record, which alone raises the count that Finish stores. Photo edits and sidecars go straight to
 * the writer, uncounted. An item's own entry has to come before its edits and sidecars:
 * TUndo::Execute reads backward and gives the changes it has collected to the next item it meets.
 */
#include "engine/run_recorder.h"

#include "engine/folder_entry.h"
#include "platform/paths.h"

namespace stampwise {

RecordedStamps StampsOf(const platform::DirectoryEntry& entry) {
  return {entry.created, entry.modified, entry.accessed, entry.modified_rest_ns,
          entry.accessed_rest_ns};
}

platform::StampWrite AccessedAndModified(const RecordedStamps& stamps) {
  platform::StampWrite times;
  times.accessed = stamps.accessed;
  times.modified = stamps.modified;
  times.accessed_rest_ns = stamps.accessed_rest_ns;
  times.modified_rest_ns = stamps.modified_rest_ns;
  return times;
}

platform::Status RunRecorder::BeforeWrite(const TCurrent& item, const PlannedWrite& plan) {
  const platform::Folder& folder = *item.Parent;
  const platform::DirectoryEntry& entry = item.AsListed;
  RecordedItem recorded;
  recorded.is_file = item.IsFile;
  recorded.folder = folder.Path();
  recorded.folder_identity = folder.Identity();
  recorded.identity = item.Identity;
  recorded.old_name = entry.name;
  recorded.new_name = plan.rename ? platform::NamePart(item.FullName) : entry.name;
  // Old and new are cut to the same bits, so a difference in one no writer sets, such as the
  // compressed bit, does not count as a change below.
  recorded.old_attributes = entry.attributes & kRecordedAttributeBits;
  recorded.new_attributes = item.Attributes & kRecordedAttributeBits;
  recorded.old_stamps = StampsOf(entry);
  bool writes_created = false;
  if (const platform::StampWrite* times = plan.stamps) {
    // Cutting the fraction of a created time changes no stored bits: its undo writes the
    // recorded time back.
    writes_created = times->created.has_value() && !times->created_optional;
    // A stamp the plan does not set goes in as 0.
    recorded.new_stamps = RecordedStamps{times->created.value_or(0), times->modified.value_or(0),
                                         times->accessed.value_or(0), times->modified_rest_ns,
                                         times->accessed_rest_ns};
  }
  // Only new bits or a created time reach user.DOSATTRIB and .hidden.
  if (recorded.new_attributes != recorded.old_attributes || writes_created) {
    auto store = folder.ReadAttributeStore(entry);
    if (!store.ok()) return store.error();
    recorded.old_store = std::move(*store);
  }
  // A rename touches the listing folder's own stamps, so they are taken while they are still the
  // old ones.
  if (recorded.new_name != recorded.old_name) recorded.folder_stamps = FolderStamps(folder);
  return Record(recorded);
}

std::optional<RecordedStamps> RunRecorder::FolderStamps(const platform::Folder& folder) {
  // Where the folder cannot be reached from above, its stamps are not recorded.
  const auto above = folders_above_.Of(folder);
  if (!above.ok()) return std::nullopt;
  return StampsOf(above->entry);
}

platform::Status RunRecorder::BeforeContentsChange(const platform::File& file,
                                                   const platform::ContentsChange& change) {
  const auto edits = EditsOf(file, change);
  if (!edits.ok()) return edits.error();
  return writer_.Add(*edits);
}

platform::Status RunRecorder::BeforeSidecarChange(const platform::File& file,
                                                  const platform::DirectoryEntry& sidecar,
                                                  const platform::ContentsChange& change) {
  auto edits = EditsOf(file, change);
  if (!edits.ok()) return edits.error();
  // Without edits no entry is made, so the sidecar's stamps are not recorded either.
  if (edits->empty()) return {};
  return writer_.Add(
      RecordedSidecar{sidecar.identity, sidecar.name, StampsOf(sidecar), std::move(*edits)});
}

platform::Status RunRecorder::Record(const RecordedItem& item) {
  const platform::Status added = writer_.Add(item);
  // Counted only once the writer has accepted the entry, so the total in Finish matches the items
  // added.
  if (added.ok()) ++recorded_;
  return added;
}

platform::Status RunRecorder::Finish(std::uint32_t failed) {
  // An item is counted before its write is tried, so one whose write then fails can be in both
  // numbers.
  return writer_.Finish({recorded_, failed});
}

}  // namespace stampwise
