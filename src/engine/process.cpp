#include "engine/process.h"

#include <algorithm>
#include <vector>

#include "engine/stamp_conversion.h"
#include "engine/stamp_request.h"
#include "model/constants.h"
#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace stampwise {

namespace {

struct FolderEntries {
  std::vector<platform::DirectoryEntry> sub_folders;  // in directory order
  std::vector<platform::DirectoryEntry> links;        // directory links
  std::vector<platform::DirectoryEntry> files;        // the snapshots are made from them
};

// Reads the whole listing before anything is processed: renames made during the walk then
// cannot make an entry appear twice or be missed. An unreadable folder lists nothing.
FolderEntries ListFolder(const platform::Folder& folder) {
  FolderEntries entries;
  (void)folder.List([&](const platform::DirectoryEntry& entry) {
    // The folder's list of hidden names is kept by the writes of the items it names.
    if (platform::IsHiddenListName(entry.name)) return true;
    if ((entry.attributes & platform::kAttrDirectory) == 0) {
      entries.files.push_back(entry);
    } else if ((entry.attributes & platform::kAttrReparsePoint) != 0) {
      entries.links.push_back(entry);
    } else {
      entries.sub_folders.push_back(entry);
    }
    return true;
  });
  // A sidecar comes after the photos beside it: renamed first, it would not be found under the
  // name its photo gives it.
  std::stable_partition(
      entries.files.begin(), entries.files.end(),
      [](const platform::DirectoryEntry& entry) { return !IsXmpSidecarName(entry.name); });
  return entries;
}

struct Stamps {
  TDateTime created;
  TDateTime modified;
  TDateTime accessed;
};

Stamps StampsOf(const TCurrent& current) {
  return {current.CreatedDT, current.ModifiedDT, current.AccessedDT};
}

// The stamps of a file as it now stands in its folder, as ReadInfo would give them.
std::optional<Stamps> StampsOnDisk(const platform::Folder& folder, const std::u16string& path) {
  const auto entry = folder.Describe(platform::NamePart(path));
  if (!entry.ok()) return std::nullopt;
  const auto local = [](platform::FileTime time) {
    return UTCToLocalDT(time).value_or(StartTime());
  };
  return Stamps{local(entry->created), local(entry->modified), local(entry->accessed)};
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
  // The walk holds one folder open per level of the tree.
  platform::RaiseOpenFileLimit();
  context_.Observer.Log_Messages(0);
  try {
    for (const std::u16string& item : context_.Items) {
      if (run.Canceled) break;
      if (platform::IsDriveRoot(item)) {
        // A drive root has no entry of its own to read; it is walked but never processed
        // itself, so no other folder is ever taken for it.
        if (auto root = platform::Folder::Open(item); root.ok()) WalkContents(*root, item);
        continue;
      }
      if (!context_.Current.ReadInfo(item)) continue;
      if (context_.Current.IsFile) {
        ProcessFile();
        continue;
      }
      // A selected folder link is walked like any folder: the user chose it.
      const platform::Folder parent = *context_.Current.Parent;
      const auto self = parent.Describe(platform::NamePart(context_.Current.NameAsRead));
      if (!self.ok()) continue;
      const std::u16string path = context_.Current.FullName;
      WalkFolder(platform::Folder::Open(path), parent, *self, path);
    }
  } catch (...) {
    run.Processing = false;
    throw;
  }
  run.Processing = false;
  context_.Observer.Log_Messages(2);
}

void TProcess::WalkFolder(const platform::Result<platform::Folder>& folder,
                          const platform::Folder& parent, const platform::DirectoryEntry& self,
                          const std::u16string& path) {
  std::error_code failure;
  if (folder.ok()) {
    WalkContents(*folder, path);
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

void TProcess::WalkContents(const platform::Folder& folder, const std::u16string& path) {
  const std::u16string prefix = platform::IncludeTrailingDelimiter(path);
  const bool walk_sub_folders = context_.Folders.SubDir;
  const bool scan_files = context_.Run.DoFileScan();
  FolderEntries entries = walk_sub_folders || scan_files ? ListFolder(folder) : FolderEntries{};

  std::vector<platform::DirectoryEntry> links;
  if (walk_sub_folders && !entries.sub_folders.empty()) {
    links = std::move(entries.links);
    // The files are listed again once the sub-folders are done, so that their snapshots are
    // as fresh as a lookup at that moment; meanwhile the listing is not held.
    entries.files = {};
    for (const platform::DirectoryEntry& sub_folder : entries.sub_folders) {
      context_.Observer.HandlePendingEvents();
      // Opened from this folder, never through a link: one put in the sub-folder's place since
      // the listing is refused, not entered.
      WalkFolder(folder.OpenChild(sub_folder), folder, sub_folder, prefix + sub_folder.name);
      if (context_.Run.Canceled) break;
    }
    if (scan_files && !context_.Run.Canceled) entries.files = ListFolder(folder).files;
  } else if (walk_sub_folders) {
    links = std::move(entries.links);
  }
  if (scan_files) WalkFiles(folder, prefix, entries.files);

  for (const platform::DirectoryEntry& link : links) {
    context_.Observer.HandlePendingEvents();
    ReadListed(folder, prefix + link.name, link);
    ProcessFolder();
  }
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
                         const std::vector<platform::DirectoryEntry>& files) {
  TRun& run = context_.Run;
  TCurrent& current = context_.Current;
  run.ONInitialize();
  for (const platform::DirectoryEntry& entry : files) {
    if (run.Canceled) break;
    context_.Observer.HandlePendingEvents();
    current.ReadInfo(folder, prefix + entry.name, entry);
    const Stamps as_read = StampsOf(current);
    const std::u16string name_as_read = current.NameAsRead;
    Stamps now = as_read;
    if (ProcessFile() && track_written_files_) {
      // Written: look at the file under its new name (or its old one, if the rename failed).
      auto on_disk = StampsOnDisk(folder, current.FullName);
      if (!on_disk && current.FullName != name_as_read) {
        on_disk = StampsOnDisk(folder, name_as_read);
      }
      now = on_disk.value_or(Stamps{StartTime(), StartTime(), StartTime()});
    }
    run.ONAddDT(now.created, now.modified, now.accessed);
  }
}

bool TProcess::ProcessFile() {
  return ProcessItem(context_.Run.FISuccess, context_.Run.FIFailed, context_.Run.FIExclude);
}

bool TProcess::ProcessFolder() {
  return ProcessItem(context_.Run.FOSuccess, context_.Run.FOFailed, context_.Run.FOExclude);
}

bool TProcess::ProcessItem(std::uint32_t& success, std::uint32_t& failed, std::uint32_t& excluded) {
  TCurrent& current = context_.Current;
  TRun& run = context_.Run;
  TLog& log = context_.Log;
  context_.Observer.HandlePendingEvents();
  if (!current.FilterInfo(context_.Files, context_.Folders)) {
    ++excluded;
    return false;
  }
  log.Initialize(current.FullName);
  log.AddOldInfo(current, context_.Files, context_.Folders);
  current.ModifyInfo(context_.Files, context_.Folders, run, context_.Random);
  const platform::Status outcome =
      run.Simulate
          ? platform::Status()
          : current.WriteInfo(context_.Files, context_.Folders, sidecars_, context_.Recorder);
  log.Success = outcome.ok();
  log.Failure = outcome.error();
  ++(outcome.ok() ? success : failed);
  log.AddNewInfo(current, context_.Files, context_.Folders);
  context_.Observer.Log_Messages(1);
  return !run.Simulate;
}

}  // namespace stampwise
