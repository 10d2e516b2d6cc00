/*
 * Works out the starting values of the file and folder records from the selection. The shell's
 * analysis runs first, because the verb and the counts read afterwards decide which branch
 * applies. Both records are then reset to a neutral state and overwritten where the selection
 * supplies values: from a snapshot for one item, from the shell's attribute states for several.
 * Files and folders share data.Current for snapshots, so it ends up holding the item read last.
 */
#include "shell/preset.h"

#include "model/constants.h"
#include "platform/paths.h"
#include "shell/global_data.h"

namespace stampwise {

namespace {

TCheckBoxState StateOf(bool has_attribute) { return has_attribute ? cbChecked : cbUnchecked; }

template <typename Record, typename Source>
void CopyAttributeStates(Record& record, const Source& source) {
  record.readonly = source.readonly;
  record.Archive = source.Archive;
  record.Hidden = source.Hidden;
  record.System = source.System;
  record.Compress = source.Compress;
  record.index = source.index;
}

template <typename Record>
void SetAllAttributes(Record& record, TCheckBoxState state) {
  record.readonly = record.Archive = record.Hidden = state;
  record.System = record.Compress = record.index = state;
}

template <typename Record>
void SetStampsToStart(Record& record) {
  record.Created.DT = record.Modified.DT = record.Accessed.DT = StartTime();
}

// The photo stamp is not part of this; CopyFileSnapshot sets it for file records only.
template <typename Record>
void CopySnapshotAttributesAndStamps(Record& record, const TCurrent& snapshot) {
  record.readonly = StateOf(snapshot.readonly);
  record.Archive = StateOf(snapshot.Archive);
  record.Hidden = StateOf(snapshot.Hidden);
  record.System = StateOf(snapshot.System);
  record.Compress = StateOf(snapshot.Compress);
  record.index = StateOf(snapshot.index);
  record.Created.DT = snapshot.CreatedDT;
  record.Modified.DT = snapshot.ModifiedDT;
  record.Accessed.DT = snapshot.AccessedDT;
}

// A drive root has no entry of its own to read (Windows finds none), on every platform alike:
// the snapshot of an item that was not found.
void ReadSnapshot(TCurrent& current, const std::u16string& path) {
  if (!platform::IsDriveRoot(path)) {
    current.ReadInfo(path);
    return;
  }
  current = TCurrent{};
  current.FullName = current.NameAsRead = path;
  current.CreatedDT = current.ModifiedDT = current.AccessedDT = current.Photo = StartTime();
}

void CopyFileSnapshot(TData& data, const std::u16string& path) {
  ReadSnapshot(data.Current, path);
  CopySnapshotAttributesAndStamps(data.Files, data.Current);
  // The photo time counts only if the item is a photo and has Exif data; otherwise the start time
  // stands in.
  data.Files.Photo.DT =
      data.Current.IsPhoto && data.Current.HasExif ? data.Current.Photo : StartTime();
}

void CopyFolderSnapshot(TData& data, const std::u16string& path) {
  ReadSnapshot(data.Current, path);
  CopySnapshotAttributesAndStamps(data.Folders, data.Current);
}

}  // namespace

void PresetFromSelection(TData& data) {
  TShell& shell = data.Shell;
  TFile& files = data.Files;
  TFolder& folders = data.Folders;
  shell.Analyse(data.Current);

  if (shell.Verb() > 0) data.Run.Changed = true;
  // Leaving before the reset keeps the records as they were loaded, while Changed is already set.
  if (shell.Verb() == 2) return;
  if (shell.FolderNum() > 1 || shell.FileNum() > 1) data.Run.Changed = true;

  // A kind that is missing from the selection keeps this state: grayed boxes and the start time.
  SetAllAttributes(files, cbGrayed);
  SetStampsToStart(files);
  files.Photo.DT = StartTime();
  SetAllAttributes(folders, cbGrayed);
  SetStampsToStart(folders);

  const bool use_picked = shell.Verb() == 1;
  // In a mixed selection both records get their values from the same picked item, whichever kind
  // it is.
  if (use_picked) {
    if (shell.FolderNum() > 0) CopyFolderSnapshot(data, shell.Picked());
    if (shell.FileNum() > 0) CopyFileSnapshot(data, shell.Picked());
    return;
  }
  if (shell.FileNum() == 1) CopyFileSnapshot(data, shell.FileRoot());
  // Several items have no single set of times to show, so only the attribute states are taken
  // over.
  if (shell.FileNum() > 1) {
    CopyAttributeStates(files, shell.FileAttr());
    SetStampsToStart(files);
    files.Photo.DT = StartTime();
  }
  if (shell.FolderNum() == 1) CopyFolderSnapshot(data, shell.FolderRoot());
  if (shell.FolderNum() > 1) {
    CopyAttributeStates(folders, shell.FolderAttr());
    SetStampsToStart(folders);
  }
}

}  // namespace stampwise
