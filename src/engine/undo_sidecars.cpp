/*
 * Checks and restores the sidecars changed along with a photo, and keeps the list of files a
 * simulated undo would have restored by then. Recorded entries are first merged into one per
 * sidecar; the check then reads each one, and the restore finds it afresh, writes its bytes and
 * resets its stamps. The simulated list matters to the check alone, which looks a file up where it
 * still is but judges its stamp as if it were already back.
 */
#include "engine/undo_sidecars.h"

#include <algorithm>

#include "engine/undo_contents.h"

namespace stampwise {

namespace {

using platform::FileError;
using platform::Status;

platform::Result<platform::DirectoryEntry> FindSidecar(const platform::Folder& folder,
                                                       const RecordedSidecar& sidecar,
                                                       const std::u16string& name) {
  auto entry = folder.Describe(name);
  if (!entry.ok()) return entry.error();
  // A link or a directory is refused even when the identity matches.
  if (entry->identity != sidecar.identity || entry->is_link ||
      (entry->attributes & platform::kAttrDirectory) != 0) {
    return FileError::ReplacedSinceRun;
  }
  return entry;
}

platform::Result<platform::DirectoryEntry> FindSidecar(const platform::Folder& folder,
                                                       const RecordedSidecar& sidecar) {
  return FindSidecar(folder, sidecar, sidecar.name);
}

// The run gave the sidecar back the stamps it had; the accessed one any reader moves.
bool ModifiedAsLeft(const platform::DirectoryEntry& entry, const RecordedSidecar& sidecar) {
  return entry.modified == sidecar.stamps.modified &&
         entry.modified_rest_ns == sidecar.stamps.modified_rest_ns;
}

}  // namespace

// The folder is part of the key, so one file linked into two folders has an entry for each.
SimulatedFiles::Key SimulatedFiles::KeyOf(const platform::FileIdentity& folder,
                                          const platform::FileIdentity& file) {
  return {{folder.volume, folder.index}, {file.volume, file.index}};
}

void SimulatedFiles::Add(const platform::FileIdentity& folder, File file) {
  // Naming file twice is fine here: std::move is only a cast, and the key is built before
  // insert_or_assign moves the contents.
  files_.insert_or_assign(KeyOf(folder, file.put_back.identity), std::move(file));
}

const SimulatedFiles::File* SimulatedFiles::Of(const platform::FileIdentity& folder,
                                               const platform::FileIdentity& file) const {
  const auto found = files_.find(KeyOf(folder, file));
  return found != files_.end() ? &found->second : nullptr;
}

// Entries arrive backwards, so for writes A then B the edits end up as B, A, and the stamps are
// those of A, the state before the first write. Sidecars are matched by identity, not by name.
void AddRecordedSidecar(std::vector<RecordedSidecar>& sidecars, RecordedSidecar sidecar) {
  const auto same = std::find_if(sidecars.begin(), sidecars.end(), [&](const auto& other) {
    return other.identity == sidecar.identity;
  });
  if (same == sidecars.end()) {
    sidecars.push_back(std::move(sidecar));
    return;
  }
  // Written again in the same item (put back when the photo failed): taken back in turn.
  same->edits.insert(same->edits.end(), sidecar.edits.begin(), sidecar.edits.end());
  same->stamps = sidecar.stamps;
}

Status CheckSidecars(const platform::Folder& folder, const std::vector<RecordedSidecar>& sidecars,
                     const SimulatedFiles& simulated) {
  for (const RecordedSidecar& sidecar : sidecars) {
    const SimulatedFiles::File* put_back = simulated.Of(folder.Identity(), sidecar.identity);
    // A simulation renames nothing. If the undo would turn b.xmp back into a.xmp, the name
    // recorded with the photo, the file has to be looked up as b.xmp.
    const bool renamed_back = put_back != nullptr && put_back->put_back.name == sidecar.name;
    const auto entry =
        FindSidecar(folder, sidecar, renamed_back ? put_back->name_now : sidecar.name);
    if (!entry.ok()) return entry.error();
    if (!ModifiedAsLeft(put_back != nullptr ? put_back->put_back : *entry, sidecar)) {
      return FileError::ChangedSinceRun;
    }
    auto file = folder.OpenFile(*entry, platform::FileAccess::Read);
    if (!file.ok()) return file.error();
    if (const Status contents = CheckContents(*file, sidecar.edits); !contents.ok()) {
      return contents;
    }
  }
  return {};
}

// Stops at the first failure, leaving sidecars already handled as restored. Identity and bytes are
// checked again here, the modified stamp is not.
Status PutSidecarsBack(const platform::Folder& folder, const std::vector<RecordedSidecar>& sidecars,
                       RunRecorder* recorder) {
  for (const RecordedSidecar& sidecar : sidecars) {
    const auto entry = FindSidecar(folder, sidecar);
    if (!entry.ok()) return entry.error();
    auto file = folder.OpenFile(*entry, platform::FileAccess::ReadWrite);
    if (!file.ok()) return file.error();
    if (recorder != nullptr) {
      // The entry is copied into the watcher, so the recorder gets the sidecar's stamps from
      // before the write.
      file->WatchContents([recorder, now = *entry](const platform::File& changed,
                                                   const platform::ContentsChange& change) {
        return recorder->BeforeSidecarChange(changed, now, change);
      });
    }
    if (const Status contents = PutContentsBack(*file, sidecar.edits); !contents.ok()) {
      return contents;
    }
    // Set after the bytes, since writing them moves the modified stamp.
    if (const Status stamps = file->SetTimes(AccessedAndModified(sidecar.stamps)); !stamps.ok()) {
      return stamps;
    }
  }
  return {};
}

}  // namespace stampwise
