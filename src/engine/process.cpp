#include "engine/process.h"

#include <vector>

#include "engine/stamp_conversion.h"
#include "engine/stamp_request.h"
#include "model/constants.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace stampwise {

namespace {

struct FolderEntries {
  std::vector<std::u16string> sub_folders;      // full paths, in directory order
  std::vector<std::u16string> links;            // full paths of directory links
  std::vector<platform::DirectoryEntry> files;  // as enumerated: the snapshot is made from them
};

// Reads the whole listing before anything is processed: renames made during the walk then
// cannot make an entry appear twice or be missed. An unreadable folder lists nothing.
FolderEntries ListFolder(const std::u16string& folder) {
  FolderEntries entries;
  platform::EnumerateFolder(folder, [&](const platform::DirectoryEntry& entry) {
    if ((entry.attributes & platform::kAttrDirectory) == 0) {
      entries.files.push_back(entry);
    } else if ((entry.attributes & platform::kAttrReparsePoint) != 0) {
      entries.links.push_back(folder + entry.name);
    } else {
      entries.sub_folders.push_back(folder + entry.name);
    }
    return true;
  });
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

// The stamps of a file as it now stands on disk, as ReadInfo would give them.
std::optional<Stamps> StampsOnDisk(const std::u16string& path) {
  const auto entry = platform::FindEntry(path);
  if (!entry) return std::nullopt;
  const auto local = [](platform::FileTime time) {
    return UTCToLocalDT(time).value_or(StartTime());
  };
  return Stamps{local(entry->created), local(entry->modified), local(entry->accessed)};
}

}  // namespace

void TProcess::Execute() {
  TRun& run = context_.Run;
  run.Initialze(context_.Files, context_.Folders, context_.IsNTFS);
  track_written_files_ = RedatesFolderFromFiles(context_.Folders);
  context_.Observer.Log_Messages(0);
  try {
    for (const std::u16string& item : context_.Items) {
      if (run.Canceled) break;
      if (platform::IsDriveRoot(item)) {
        WalkFolder(item);
        continue;
      }
      if (!context_.Current.ReadInfo(item)) continue;
      if (context_.Current.IsFile) {
        ProcessFile();
      } else {
        WalkFolder(context_.Current.FullName);
      }
    }
  } catch (...) {
    run.Processing = false;
    throw;
  }
  run.Processing = false;
  context_.Observer.Log_Messages(2);
}

void TProcess::WalkFolder(const std::u16string& path) {
  const std::u16string folder = platform::IncludeTrailingDelimiter(path);
  const bool walk_sub_folders = context_.Folders.SubDir;
  const bool scan_files = context_.Run.DoFileScan();
  FolderEntries entries = walk_sub_folders || scan_files ? ListFolder(folder) : FolderEntries{};

  std::vector<std::u16string> links;
  if (walk_sub_folders && !entries.sub_folders.empty()) {
    links = std::move(entries.links);
    // The files are listed again once the sub-folders are done, so that their snapshots are
    // as fresh as a lookup at that moment; meanwhile the listing is not held.
    entries.files = {};
    for (const std::u16string& sub_folder : entries.sub_folders) {
      context_.Observer.HandlePendingEvents();
      WalkFolder(sub_folder);
      if (context_.Run.Canceled) break;
    }
    if (scan_files && !context_.Run.Canceled) entries.files = ListFolder(folder).files;
  } else if (walk_sub_folders) {
    links = std::move(entries.links);
  }
  if (scan_files) WalkFiles(folder, entries.files);

  for (const std::u16string& link : links) {
    context_.Observer.HandlePendingEvents();
    context_.Current.ReadInfo(link);
    ProcessFolder();
  }

  // A drive root has no entry of its own to read; it is walked but never processed itself, so
  // no other folder is ever taken for it.
  if (platform::IsDriveRoot(path)) return;
  context_.Current.ReadInfo(platform::ExcludeTrailingDelimiter(folder));
  ProcessFolder();
}

void TProcess::WalkFiles(const std::u16string& folder,
                         const std::vector<platform::DirectoryEntry>& files) {
  TRun& run = context_.Run;
  TCurrent& current = context_.Current;
  run.ONInitialize();
  for (const platform::DirectoryEntry& entry : files) {
    if (run.Canceled) break;
    context_.Observer.HandlePendingEvents();
    current.ReadInfo(folder + entry.name, entry);
    const Stamps as_read = StampsOf(current);
    const std::u16string name_as_read = current.NameAsRead;
    Stamps now = as_read;
    if (ProcessFile() && track_written_files_) {
      // Written: look at the file under its new name (or its old one, if the rename failed).
      auto on_disk = StampsOnDisk(current.FullName);
      if (!on_disk && current.FullName != name_as_read) on_disk = StampsOnDisk(name_as_read);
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
  const bool ok = run.Simulate || current.WriteInfo(context_.Files, context_.Folders);
  log.Success = ok;
  ++(ok ? success : failed);
  log.AddNewInfo(current, context_.Files, context_.Folders);
  context_.Observer.Log_Messages(1);
  return !run.Simulate;
}

}  // namespace stampwise
