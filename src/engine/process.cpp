#include "engine/process.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/photo_write_ahead.h"
#include "engine/read_threads.h"
#include "engine/stamp_conversion.h"
#include "engine/stamp_request.h"
#include "engine/stamps_only_write.h"
#include "model/constants.h"
#include "platform/folder.h"
#include "platform/journal_session.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace stampwise {

namespace {

FileStamps StampsOf(const TCurrent& current) {
  return {current.CreatedDT, current.ModifiedDT, current.AccessedDT};
}

// The stamps of an entry as ReadInfo would give them.
FileStamps StampsOfEntry(const platform::DirectoryEntry& entry) {
  const auto local = [](platform::FileTime time) {
    return UTCToLocalDT(time).value_or(StartTime());
  };
  return {local(entry.created), local(entry.modified), local(entry.accessed)};
}

// The stamps of a file as it now stands in its folder.
std::optional<FileStamps> StampsOnDisk(const platform::Folder& folder, const std::u16string& path) {
  const auto entry = folder.Describe(platform::NamePart(path));
  if (!entry.ok()) return std::nullopt;
  return StampsOfEntry(*entry);
}

// A folder that cannot be listed for want of the right to read it is walked as an empty one,
// and still processed itself; any other refusal (a folder swapped for a link, one that vanished,
// no descriptor left) fails it.
bool WalksAsEmpty(const std::error_code& error) { return error == std::errc::permission_denied; }

}  // namespace

void TProcess::Execute() {
  TRun& run = context_.Run;
  run.Initialze(context_.Files, context_.Folders, context_.IsNTFS);
  track_written_files_ = RedatesFolderFromFiles(context_.Folders);
  const std::size_t threads = context_.ReadThreads > 0 ? context_.ReadThreads : ReadThreads();
  const bool always = context_.ReadAheadAlways || ReadAheadAlways();
  pool_.emplace(threads > 1 ? threads : 0, threads * kReadsAheadPerThread, always, run.Simulate);
  writes_.emplace(threads > 1 ? threads : 0, threads * kWritesAheadPerThread, always);
  photo_writes_ahead_ =
      !run.Simulate && writes_->HasThreads() && AsksPhotoDateChange(context_.Files);
  // Between a snapshot's read and its use fall the reads ahead of it and the files pending.
  written_.emplace(pool_->Window() + kPendingPerWrite * writes_->Window());
  snapshot_window_.emplace(*pool_);
  if (threads > 1) folder_ahead_.emplace(*written_);
  // The walk holds one folder open per level of the tree.
  platform::RaiseOpenFileLimit();
  // The run's journalled writes (photo dates in several places, grown packets) share one journal.
  std::optional<platform::JournalSession> journal;
  if (!run.Simulate) journal.emplace();
  context_.Observer.Log_Messages(0);
  try {
    const TStringList& items = context_.Items;
    for (std::size_t index = 0; index < items.size() && !run.Canceled;) {
      const std::u16string& item = items[index];
      if (platform::IsDriveRoot(item)) {
        SettleAll();
        // A drive root has no entry of its own to read; it is walked but never processed
        // itself, so no other folder is ever taken for it.
        if (auto root = platform::Folder::Open(item); root.ok()) WalkContents(*root, item);
        ++index;
        continue;
      }
      index = ProcessSelected(index);
    }
    SettleAll();
  } catch (...) {
    run.Processing = false;
    writes_.reset();
    pending_.clear();
    pool_.reset();
    throw;
  }
  run.Processing = false;
  writes_.reset();
  folder_ahead_.reset();
  pool_.reset();
  context_.Observer.Log_Messages(2);
}

void TProcess::WalkFolder(const platform::Result<platform::Folder>& folder,
                          const platform::Folder& parent, const platform::DirectoryEntry& self,
                          const std::u16string& path, ListedNames* listed, const NextFolder* next) {
  std::error_code failure;
  if (folder.ok()) {
    WalkContents(*folder, path, listed, next);
  } else if (WalksAsEmpty(folder.error())) {
    if (context_.Run.DoFileScan()) context_.Run.ONInitialize();
  } else {
    failure = folder.error();
  }
  // The folder itself, as it stands now that its contents are done.
  ReadListed(parent, platform::ExcludeTrailingDelimiter(path), self);
  if (!context_.Current.ReadFailure) context_.Current.ReadFailure = failure;
  ProcessFolder();
}

void TProcess::WalkContents(const platform::Folder& folder, const std::u16string& path,
                            ListedNames* listed_ahead, const NextFolder* next) {
  const std::u16string prefix = platform::IncludeTrailingDelimiter(path);
  const bool walk_sub_folders = context_.Folders.SubDir;
  const bool scan_files = context_.Run.DoFileScan();
  const bool lists = walk_sub_folders || scan_files;
  ListedNames listed = listed_ahead != nullptr ? std::move(*listed_ahead)
                       : lists                 ? ListNames(folder, *written_)
                                               : ListedNames{};

  std::vector<platform::DirectoryEntry> links;
  if (walk_sub_folders) {
    FolderEntries entries = DescribeFolders(*pool_, folder, listed.listing);
    links = std::move(entries.links);
    if (!entries.sub_folders.empty()) {
      // The files are listed again once the sub-folders are done, so that their snapshots are
      // as fresh as a lookup at that moment; meanwhile the listing is not held.
      listed = {};
      const std::vector<platform::DirectoryEntry>& sub_folders = entries.sub_folders;
      for (std::size_t i = 0; i < sub_folders.size(); ++i) {
        const platform::DirectoryEntry& sub_folder = sub_folders[i];
        context_.Observer.HandlePendingEvents();
        // Opened from this folder, never through a link: one put in the sub-folder's place since
        // the listing is refused, not entered.
        FolderAhead::Opened opened = OpenSubFolder(folder, sub_folder);
        const NextFolder after{folder, sub_folders[std::min(i + 1, sub_folders.size() - 1)]};
        WalkFolder(opened.folder, folder, sub_folder, prefix + sub_folder.name,
                   opened.listed ? &*opened.listed : nullptr,
                   i + 1 < sub_folders.size() ? &after : nullptr);
        if (context_.Run.Canceled) break;
      }
      if (scan_files && !context_.Run.Canceled) listed = ListNames(folder, *written_);
    }
  }
  // The next folder is opened and listed while these files take their turns: after the
  // sub-folders, so that its listing is no older than this folder's files' turns.
  if (next != nullptr && folder_ahead_) folder_ahead_->Ask(next->parent, next->entry, lists);
  if (scan_files) WalkFiles(folder, prefix, std::move(listed));

  for (const platform::DirectoryEntry& link : links) {
    context_.Observer.HandlePendingEvents();
    ReadListed(folder, prefix + link.name, link);
    ProcessFolder();
  }
}

FolderAhead::Opened TProcess::OpenSubFolder(const platform::Folder& folder,
                                            const platform::DirectoryEntry& sub_folder) {
  if (folder_ahead_) {
    if (auto opened = folder_ahead_->Take(folder, sub_folder)) return std::move(*opened);
  }
  return {folder.OpenChild(sub_folder), std::nullopt};
}

void TProcess::ReadListed(const platform::Folder& folder, const std::u16string& path,
                          const platform::DirectoryEntry& listed) {
  TCurrent& current = context_.Current;
  const auto entry = folder.Describe(listed.name);
  if (entry.ok() && entry->identity == listed.identity) {
    current.ReadInfo(folder, path, *entry);
    return;
  }
  current.ReadInfo(folder, path, listed);
  current.ReadFailure =
      entry.ok() ? make_error_code(platform::FileError::ItemReplaced) : entry.error();
}

void TProcess::WalkFiles(const platform::Folder& folder, const std::u16string& prefix,
                         ListedNames listed) {
  TRun& run = context_.Run;
  TCurrent& current = context_.Current;
  run.ONInitialize();
  FileSnapshots snapshots(*pool_, *snapshot_window_, *written_, folder, prefix, std::move(listed));
  try {
    // Each snapshot is taken before the window handles its events, as the listing was once.
    while (!run.Canceled && snapshots.Next(current)) {
      context_.Observer.HandlePendingEvents();
      if (run.Simulate || !WritesAhead()) {
        ProcessListedFile(folder);
        continue;
      }
      // Before any pending file is settled: the snapshot was taken as fresh against the writes
      // settled so far.
      if (!FreshAfterPendingWrites(folder, prefix)) continue;
      SettleFinished();
      ProcessListedFileAmidWrites(folder);
    }
  } catch (...) {
    SettleAll();
    throw;
  }
  // The folder is computed from its files' stamps as written, and a cancel takes effect with
  // every write issued logged and counted.
  SettleAll();
}

void TProcess::ProcessListedFile(const platform::Folder& folder) {
  TCurrent& current = context_.Current;
  TRun& run = context_.Run;
  const FileStamps as_read = StampsOf(current);
  const std::u16string name_as_read = current.NameAsRead;
  const std::size_t sidecars_before = sidecars_.Written().size();
  context_.Observer.HandlePendingEvents();
  if (!current.FilterInfo(context_.Files, context_.Folders)) {
    ++run.FIExclude;
    AfterFile(folder, as_read, name_as_read, false, sidecars_before);
    return;
  }
  Compute(context_.Log);
  const bool written = Conclude(run.FISuccess, run.FIFailed, WriteListedFile());
  AfterFile(folder, as_read, name_as_read, written, sidecars_before);
}

void TProcess::ProcessListedFileAmidWrites(const platform::Folder& folder) {
  TCurrent& current = context_.Current;
  TRun& run = context_.Run;
  const FileStamps as_read = StampsOf(current);
  context_.Observer.HandlePendingEvents();
  if (!current.FilterInfo(context_.Files, context_.Folders)) {
    ExcludeAmidWrites(as_read, true);
    return;
  }
  if (ComputeAmidWrites(as_read, true)) return;
  const std::u16string name_as_read = current.NameAsRead;
  const std::size_t sidecars_before = sidecars_.Written().size();
  const bool written = Conclude(run.FISuccess, run.FIFailed, WriteListedFile());
  AfterFile(folder, as_read, name_as_read, written, sidecars_before);
}

void TProcess::AfterFile(const platform::Folder& folder, const FileStamps& as_read,
                         const std::u16string& name_as_read, bool written,
                         std::size_t sidecars_before) {
  const TCurrent& current = context_.Current;
  NoteWrites(written, current.Identity, sidecars_before);
  FileStamps now = as_read;
  if (written && track_written_files_) {
    // Written: look at the file under its new name (or its old one, if the rename failed).
    auto on_disk = StampsOnDisk(folder, current.FullName);
    if (!on_disk && current.FullName != name_as_read) on_disk = StampsOnDisk(folder, name_as_read);
    now = on_disk.value_or(FileStamps{StartTime(), StartTime(), StartTime()});
  }
  context_.Run.ONAddDT(now.created, now.modified, now.accessed);
}

std::size_t TProcess::ProcessSelected(std::size_t first) {
  const TStringList& items = context_.Items;
  std::size_t end = first;
  while (end < items.size() && !platform::IsDriveRoot(items[end])) ++end;
  std::optional<SelectedSnapshots> ahead(std::in_place, *pool_, *written_, items, first, end);
  for (std::size_t index = first; index < end; ++index) {
    if (context_.Run.Canceled) return end;
    if (!ReadSelected(*ahead, index)) continue;
    if (context_.Current.IsFile) {
      ProcessSelectedFile();
      continue;
    }
    // The walk takes the pool: the items after the folder are read ahead again after it.
    ahead.reset();
    // A selected folder link is walked like any folder: the user chose it.
    const platform::Folder parent = *context_.Current.Parent;
    const auto self = parent.Describe(platform::NamePart(context_.Current.NameAsRead));
    if (!self.ok()) return index + 1;
    const std::u16string path = context_.Current.FullName;
    WalkFolder(platform::Folder::Open(path), parent, *self, path);
    return index + 1;
  }
  return end;
}

bool TProcess::ReadSelected(SelectedSnapshots& ahead, std::size_t index) {
  if (pending_.empty()) return ahead.Take(index, context_.Current);
  const std::u16string& item = context_.Items[index];
  TCurrent next;
  bool read = ahead.Take(index, next);
  const bool written_later = read && IsPending(next.Identity);
  if (!read || !next.IsFile || written_later) SettleAll();
  if (written_later) read = next.ReadInfo(item);
  context_.Current = std::move(next);
  return read;
}

void TProcess::ProcessSelectedFile() {
  TCurrent& current = context_.Current;
  TRun& run = context_.Run;
  const platform::FileIdentity identity = current.Identity;
  const std::size_t sidecars_before = sidecars_.Written().size();
  if (run.Simulate || !WritesAhead()) {
    NoteWrites(ProcessFile(), identity, sidecars_before);
    return;
  }
  SettleFinished();
  const FileStamps as_read = StampsOf(current);
  context_.Observer.HandlePendingEvents();
  if (!current.FilterInfo(context_.Files, context_.Folders)) {
    ExcludeAmidWrites(as_read, false);
    return;
  }
  // An issued write is noted when it is taken back.
  if (ComputeAmidWrites(as_read, false)) return;
  NoteWrites(Conclude(run.FISuccess, run.FIFailed, Write()), identity, sidecars_before);
}

void TProcess::NoteWrites(bool written, const platform::FileIdentity& identity,
                          std::size_t sidecars_before) {
  if (written) written_->Note(identity);
  // A photo's write changes its sidecars too, which may come later.
  for (std::size_t i = sidecars_before; i < sidecars_.Written().size(); ++i) {
    written_->Note(sidecars_.Written()[i]);
  }
}

void TProcess::ExcludeAmidWrites(const FileStamps& as_read, bool in_walk) {
  PendingFile excluded;
  excluded.excluded = true;
  excluded.in_walk = in_walk;
  excluded.as_read = as_read;
  if (pending_.empty()) {
    Settle(excluded);
  } else {
    pending_.push_back(std::move(excluded));
  }
}

bool TProcess::ComputeAmidWrites(const FileStamps& as_read, bool in_walk) {
  // The files before keep the run's log until their turns are over.
  TLog log;
  try {
    Compute(log);
  } catch (...) {
    SettleAll();
    context_.Log = std::move(log);
    throw;
  }
  if (IssueWrite(log, as_read, in_walk)) return true;
  SettleAll();
  context_.Log = std::move(log);
  return false;
}

bool TProcess::WritesAhead() const {
  return !pending_.empty() || writes_->Issues() || photo_writes_ahead_;
}

bool TProcess::IssueWrite(TLog& log, const FileStamps& as_read, bool in_walk) {
  const TCurrent& current = context_.Current;
  if (writes_->Issues() && WritesStampsOnly(current, context_.Files)) {
    IssueStampsWrite(std::move(log), as_read, in_walk);
    return true;
  }
  if (!photo_writes_ahead_) return false;
  auto photo = PhotoWriteAhead::Plan(current, context_.Files, sidecars_, context_.Recorder);
  if (!photo) return false;
  IssuePhotoWrite(std::move(log), as_read, std::move(*photo), in_walk);
  return true;
}

PendingFile& TProcess::AddPending(TLog log, const FileStamps& as_read, bool in_walk) {
  const TCurrent& current = context_.Current;
  while (writes_->Full()) (void)SettleOldest(true);
  log.AddNewInfo(current, context_.Files, context_.Folders);
  PendingFile& file = pending_.emplace_back();
  file.in_walk = in_walk;
  file.log = std::move(log);
  file.identity = current.Identity;
  file.as_read = as_read;
  return file;
}

void TProcess::IssueStampsWrite(TLog log, const FileStamps& as_read, bool in_walk) {
  const TCurrent& current = context_.Current;
  PendingFile& file = AddPending(std::move(log), as_read, in_walk);
  // The record learns of the write now, in the run's order, before it is made.
  auto times = RecordStampsWrite(current, context_.Recorder);
  file.issued = true;
  writes_->Issue([&file, folder = *current.Parent, entry = EntryAsRead(current),
                  times = std::move(times), track = track_written_files_ && in_walk] {
    file.outcome = times.ok() ? folder.SetTimes(entry, times.value()) : times.status();
    if (!track) return;
    if (auto after = folder.Describe(entry.name); after.ok()) file.after = std::move(*after);
  });
}

void TProcess::IssuePhotoWrite(TLog log, const FileStamps& as_read, PhotoWriteAhead photo,
                               bool in_walk) {
  PendingFile& file = AddPending(std::move(log), as_read, in_walk);
  file.photo.emplace(std::move(photo));
  const auto write = [&file, track = track_written_files_ && in_walk] {
    file.outcome = file.photo->Write();
    if (!track) return;
    const PhotoWriteAhead& written = *file.photo;
    if (auto after = written.Folder().Describe(written.Entry().name); after.ok()) {
      file.after = std::move(*after);
    }
  };
  // A patch in one write, unflushed, is quicker made here than handed over; it touches this
  // item alone, so the writes out before it may still be going.
  if (!file.photo->Flushes()) {
    write();
    return;
  }
  file.issued = true;
  // Its flushes make it slow on any disk: it says nothing of how quick a stamp write is.
  writes_->Issue(write, WritePool::Timing::Untimed);
}

bool TProcess::IsPending(const platform::FileIdentity& identity) const {
  return std::any_of(pending_.begin(), pending_.end(), [&](const PendingFile& file) {
    return !file.excluded && file.identity == identity;
  });
}

bool TProcess::FreshAfterPendingWrites(const platform::Folder& folder,
                                       const std::u16string& prefix) {
  TCurrent& current = context_.Current;
  if (!IsPending(current.Identity)) return true;
  SettleAll();
  const auto entry = folder.Describe(platform::NamePart(current.NameAsRead));
  if (!entry.ok() || (entry->attributes & platform::kAttrDirectory) != 0) return false;
  current = TCurrent{};
  current.ReadInfo(folder, prefix + entry->name, *entry);
  return true;
}

bool TProcess::SettleOldest(bool wait) {
  if (pending_.front().issued) {
    if (wait) {
      writes_->TakeOldest();
    } else if (!writes_->TakeFinished()) {
      return false;
    }
  }
  PendingFile file = std::move(pending_.front());
  pending_.pop_front();
  Settle(file);
  return true;
}

void TProcess::SettleFinished() {
  // Files left out by the filter wait too, but not without end.
  while (pending_.size() > kPendingPerWrite * writes_->Window()) (void)SettleOldest(true);
  while (!pending_.empty() && SettleOldest(false)) {
  }
}

void TProcess::SettleAll() {
  while (!pending_.empty()) (void)SettleOldest(true);
}

void TProcess::Settle(PendingFile& file) {
  TRun& run = context_.Run;
  if (file.excluded) {
    ++run.FIExclude;
    if (file.in_walk) {
      run.ONAddDT(file.as_read.created, file.as_read.modified, file.as_read.accessed);
    }
    return;
  }
  TLog& log = context_.Log;
  log = std::move(file.log);
  log.Success = file.outcome.ok();
  log.Failure = file.outcome.error();
  ++(file.outcome.ok() ? run.FISuccess : run.FIFailed);
  // The current item is then a later file of the same folder: an observer that asks it for the
  // kind of item sees a file, as it would have.
  context_.Observer.Log_Messages(1);
  written_->Note(file.identity);
  if (!file.in_walk) return;
  FileStamps now = file.as_read;
  if (track_written_files_) {
    now =
        file.after ? StampsOfEntry(*file.after) : FileStamps{StartTime(), StartTime(), StartTime()};
  }
  run.ONAddDT(now.created, now.modified, now.accessed);
}

bool TProcess::ProcessFile() {
  return ProcessItem(context_.Run.FISuccess, context_.Run.FIFailed, context_.Run.FIExclude);
}

bool TProcess::ProcessFolder() {
  return ProcessItem(context_.Run.FOSuccess, context_.Run.FOFailed, context_.Run.FOExclude);
}

bool TProcess::ProcessItem(std::uint32_t& success, std::uint32_t& failed, std::uint32_t& excluded) {
  context_.Observer.HandlePendingEvents();
  if (!context_.Current.FilterInfo(context_.Files, context_.Folders)) {
    ++excluded;
    return false;
  }
  Compute(context_.Log);
  return Conclude(success, failed, Write());
}

void TProcess::Compute(TLog& log) {
  TCurrent& current = context_.Current;
  log.Initialize(current.FullName);
  log.AddOldInfo(current, context_.Files, context_.Folders);
  current.ModifyInfo(context_.Files, context_.Folders, context_.Run, context_.Random);
}

platform::Status TProcess::Write() {
  if (context_.Run.Simulate) return {};
  return context_.Current.WriteInfo(context_.Files, context_.Folders, sidecars_, context_.Recorder);
}

platform::Status TProcess::WriteListedFile() {
  const TCurrent& current = context_.Current;
  if (context_.Run.Simulate || !WritesStampsOnly(current, context_.Files)) return Write();
  const auto times = RecordStampsWrite(current, context_.Recorder);
  if (!times.ok()) return times.status();
  // The write alone is timed, not the record's flushes.
  platform::Status outcome;
  writes_->WriteHere(
      [&] { outcome = current.Parent->SetTimes(EntryAsRead(current), times.value()); });
  return outcome;
}

bool TProcess::Conclude(std::uint32_t& success, std::uint32_t& failed,
                        const platform::Status& outcome) {
  TLog& log = context_.Log;
  log.Success = outcome.ok();
  log.Failure = outcome.error();
  ++(outcome.ok() ? success : failed);
  log.AddNewInfo(context_.Current, context_.Files, context_.Folders);
  context_.Observer.Log_Messages(1);
  return !context_.Run.Simulate;
}

}  // namespace stampwise
