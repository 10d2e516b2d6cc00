/*
 * Puts back what a recorded run changed, walking its record from the last entry to the first.
 * Photo edits and sidecars are met before the item they belong to, so Execute collects them until
 * that item's entry arrives and UndoItem takes them together. UndoItem finds the item, checks it
 * against the record, puts it back unless simulating, and logs the outcome. Since a simulation
 * leaves the names on disk as they are, it notes its pretended folder moves and sidecars for the
 * items that follow.
 */
#include "engine/undo.h"

#include <optional>

#include "engine/photo_date.h"
#include "engine/run_record_file.h"
#include "engine/stamp_conversion.h"
#include "engine/undo_sidecars.h"
#include "engine/xmp_sidecars.h"
#include "model/constants.h"
#include "platform/journal_session.h"
#include "platform/paths.h"

namespace stampwise {

namespace {

// The log shows a name column when the item's name is put back.
TFile NameColumnFor(const RecordedItem& item) {
  TFile files;
  files.NameList = item.new_name != item.old_name ? 1 : 0;
  return files;
}

// A time that cannot be converted is shown as StartTime() and does not fail the undo.
TDateTime LocalOf(platform::FileTime time) { return UTCToLocalDT(time).value_or(StartTime()); }

// What a simulation says the item becomes.
void ShowAsBefore(TCurrent& current, const FoundItem& found, const RecordedItem& item) {
  current.FullName = found.folder.Path() + item.old_name;
  // Only the recorded bits are replaced: 0x820 now and 0x1 in the record give 0x801, keeping the
  // compressed bit 0x800.
  current.Attributes = (current.Attributes & ~kRecordedAttributeBits) | item.old_attributes;
  if (item.new_stamps) {
    current.CreatedDT = LocalOf(item.old_stamps.created);
    current.ModifiedDT = LocalOf(item.old_stamps.modified);
    current.AccessedDT = LocalOf(item.old_stamps.accessed);
  }
}

}  // namespace

platform::Status TUndo::Execute() {
  auto reader = RunRecordReader::Open(context_.Record);
  if (!reader.ok()) return reader.error();
  TRun& run = context_.Run;
  run.Initialze(TFile{}, TFolder{}, false);
  context_.Observer.Log_Messages(0);
  // The photo bytes it puts back share one journal, as the run's writes did.
  std::optional<platform::JournalSession> journal;
  if (!run.Simulate) journal.emplace();

  RecordedChanges changes;  // of the item before them
  bool damaged = false;
  const platform::Status walked = reader->Backward([&](RecordTag tag, const auto& payload) {
    if (tag == RecordTag::Contents) {
      auto edit = DecodeEdit(payload);
      // The assignment yields true, so the visit returns false and the walk stops; the flag,
      // tested before the walk's own status, carries the reason out.
      if (!edit) return !(damaged = true);
      changes.edits.push_back(std::move(*edit));
      return true;
    }
    if (tag == RecordTag::Sidecar) {
      auto sidecar = DecodeSidecar(payload);
      if (!sidecar) return !(damaged = true);
      AddRecordedSidecar(changes.sidecars, std::move(*sidecar));
      return true;
    }
    if (tag != RecordTag::Item) return true;
    const auto item = DecodeItem(payload);
    if (!item) return !(damaged = true);
    context_.Observer.HandlePendingEvents();
    // A cancel is looked at only before and after an item, not between the steps of UndoItem.
    if (run.Canceled) return false;
    UndoItem(*item, changes);
    // Emptied so that the next item, an earlier one in the run, does not get these changes as
    // well.
    changes = {};
    return !run.Canceled;
  });
  run.Processing = false;
  context_.Observer.Log_Messages(2);
  if (damaged) return platform::FileError::RunRecordDamaged;
  return walked;
}

std::u16string TUndo::FolderNow(const std::u16string& recorded) const {
  for (auto move = simulated_moves_.rbegin(); move != simulated_moves_.rend(); ++move) {
    if (recorded.starts_with(move->recorded)) {
      return move->now + recorded.substr(move->recorded.size());
    }
  }
  return recorded;
}

const platform::Result<platform::Folder>& TUndo::FolderOf(const std::u16string& path) {
  // Neighbouring items mostly share a folder, so the last one stays open; a failed opening is
  // tried again. The next call may replace the result the returned reference points to.
  if (path != open_path_ || !open_folder_.ok()) {
    open_folder_ = platform::Folder::Open(path);
    open_path_ = path;
  }
  return open_folder_;
}

void TUndo::UndoItem(const RecordedItem& recorded, const RecordedChanges& changes) {
  // The copy gets the folder's present path, while recorded keeps the old one, which the simulated
  // moves below are matched by.
  RecordedItem item = recorded;
  item.folder = FolderNow(recorded.folder);
  TRun& run = context_.Run;
  TLog& log = context_.Log;
  TCurrent& current = context_.Current;
  const TFile files = NameColumnFor(item);
  const TFolder folders;
  std::uint32_t& success = item.is_file ? run.FISuccess : run.FOSuccess;
  std::uint32_t& failed = item.is_file ? run.FIFailed : run.FOFailed;

  auto found = FindRecordedItem(item, FolderOf(item.folder));
  if (found.ok()) {
    current.ReadInfo(found->folder, found->folder.Path() + found->entry.name, found->entry);
  } else {
    current = TCurrent{};
    // An item not found still needs a name in the log, so it is made from the record.
    current.FullName = current.NameAsRead = item.folder + item.new_name;
    current.IsFile = item.is_file;
  }
  log.Initialize(current.FullName);
  log.AddOldInfo(current, files, folders);

  platform::Status outcome = found.ok()
                                 ? CheckUnchangedSinceRun(*found, item, changes, simulated_files_)
                                 : platform::Status(found.error());
  if (outcome.ok() && !run.Simulate)
    outcome = PutBack(*found, item, changes, context_.Recorder, folders_above_);
  // The values as put back, as a run shows the values it computed.
  if (outcome.ok()) ShowAsBefore(current, *found, item);
  if (outcome.ok() && !run.Simulate && !changes.edits.empty()) {
    // The file bears its old name again by now, so the name to read by has to follow before the
    // photo date is read anew.
    current.NameAsRead = current.FullName;
    ReadPhotoDate(current);
  }
  if (outcome.ok() && run.Simulate) {
    if (!item.is_file && item.new_name != item.old_name) {
      simulated_moves_.push_back(
          {platform::IncludeTrailingDelimiter(recorded.folder + item.old_name),
           platform::IncludeTrailingDelimiter(found->folder.Path() + found->entry.name)});
    }
    // Only a sidecar is looked at again, by its photo's check.
    if (item.is_file && IsXmpSidecarName(item.old_name)) {
      simulated_files_.Add(found->folder.Identity(),
                           {found->entry.name, AsPutBack(*found, item, changes)});
    }
  }
  log.Success = outcome.ok();
  log.Failure = outcome.error();
  ++(outcome.ok() ? success : failed);
  log.AddNewInfo(current, files, folders);
  context_.Observer.Log_Messages(1);
}

}  // namespace stampwise
