/*
 * Finds a recorded item again, checks that it still stands as the run left it, and writes its
 * earlier state back. The three steps share a FoundItem: finding fills it, checking only reads it,
 * and putting back updates its name after the rename so that later calls reach the file. Each
 * recorded value may be the one the run wrote or the one before it, which lets a half-finished run
 * be undone. Putting back does not repeat the checks of stamps and attributes, so the check has to
 * come first.
 */
#include "engine/undo_item.h"

#include <algorithm>

#include "engine/folder_entry.h"
#include "engine/undo_contents.h"
#include "engine/undo_sidecars.h"

namespace stampwise {

namespace {

using platform::FileError;
using platform::Status;

constexpr std::uint32_t kReadOnly = 0x1;

bool IsOneOf(std::uint64_t value, std::uint64_t written, std::uint64_t before) {
  return value == written || value == before;
}

// An item whose stamps the run did not write passes unchecked. Seconds and their remainder are
// compared as a pair, so a mix of the written and the earlier stamp counts as a change. A written
// created stamp of 0 means that the run left it alone.
Status CheckStamps(const platform::DirectoryEntry& entry, const RecordedItem& item) {
  if (!item.new_stamps) return {};
  const RecordedStamps now = StampsOf(entry);
  const RecordedStamps& written = *item.new_stamps;
  const RecordedStamps& before = item.old_stamps;
  // The accessed stamp is left out: any reader moves it.
  const bool modified_kept =
      (now.modified == written.modified && now.modified_rest_ns == written.modified_rest_ns) ||
      (now.modified == before.modified && now.modified_rest_ns == before.modified_rest_ns);
  const bool created_kept =
      written.created == 0 || IsOneOf(now.created, written.created, before.created);
  return modified_kept && created_kept ? Status() : Status(FileError::ChangedSinceRun);
}

// The stamps go back with the bytes too: writing them moved the stamps.
bool WritesStamps(const RecordedItem& item, const RecordedChanges& changes) {
  return item.new_stamps.has_value() || !changes.empty();
}

// The created stamp stays unset unless the run wrote one, so an undo does not touch a value the
// run had not touched.
platform::StampWrite StampsBefore(const RecordedItem& item) {
  platform::StampWrite times = AccessedAndModified(item.old_stamps);
  if (item.new_stamps && item.new_stamps->created != 0) times.created = item.old_stamps.created;
  return times;
}

// The undo's own record: the item as it is now, and what the undo writes.
RecordedItem UndoAsRecorded(const FoundItem& found, const RecordedItem& item, bool writes_stamps,
                            std::optional<platform::AttributeStore> store) {
  RecordedItem undo;
  undo.is_file = item.is_file;
  undo.folder = found.folder.Path();
  undo.folder_identity = found.folder.Identity();
  undo.identity = found.entry.identity;
  undo.old_name = found.entry.name;
  undo.new_name = item.old_name;
  undo.old_attributes = found.entry.attributes & kRecordedAttributeBits;
  undo.new_attributes = item.old_attributes;
  undo.old_stamps = StampsOf(found.entry);
  if (writes_stamps) undo.new_stamps = item.old_stamps;
  // Zero marks the created stamp as not written, the same convention CheckStamps reads, so this
  // record claims no more than StampsBefore writes.
  if (undo.new_stamps && !(item.new_stamps && item.new_stamps->created != 0)) {
    undo.new_stamps->created = 0;
  }
  undo.old_store = std::move(store);
  return undo;
}

Status WriteContents(const FoundItem& found, const std::vector<ContentsEdit>& edits,
                     RunRecorder* recorder) {
  auto file = found.folder.OpenFile(found.entry, platform::FileAccess::ReadWrite);
  if (!file.ok()) return file.error();
  if (recorder != nullptr) {
    // The watcher has to be on this handle before PutContentsBack writes through it, or the
    // recorder would miss the change.
    file->WatchContents(
        [recorder](const platform::File& changed, const platform::ContentsChange& change) {
          return recorder->BeforeContentsChange(changed, change);
        });
  }
  return PutContentsBack(*file, edits);
}

// The folder's stamps as they were before the run's rename moved them. The item is back
// either way: a folder that cannot be reached from above keeps the stamps the rename gave it.
void PutFolderStampsBack(const platform::Folder& folder, const RecordedItem& item,
                         FolderAbove& folders_above) {
  if (!item.folder_stamps) return;
  const auto above = folders_above.Of(folder);
  if (!above.ok()) return;
  (void)above->above.SetTimes(above->entry, AccessedAndModified(*item.folder_stamps));
}

}  // namespace

// The folder's identity comes first: another folder now standing at the recorded path is refused
// before any name is looked up. The new name is tried before the old one, which holds the item
// when its rename did not happen or was already taken back.
platform::Result<FoundItem> FindRecordedItem(const RecordedItem& item,
                                             const platform::Result<platform::Folder>& folder) {
  if (!folder.ok()) return folder.error();
  if (folder->Identity() != item.folder_identity) return FileError::ReplacedSinceRun;
  std::error_code failure;
  for (const std::u16string* name : {&item.new_name, &item.old_name}) {
    const auto entry = folder->Describe(*name);
    if (entry.ok() && entry->identity == item.identity) return FoundItem{*folder, *entry};
    if (entry.ok()) {
      // A name held by another item outranks a lookup error: if the new name is missing and the
      // old one belongs to a different file, the caller gets ReplacedSinceRun. Between two lookup
      // errors the first is kept.
      failure = make_error_code(FileError::ReplacedSinceRun);
    } else if (!failure) {
      failure = entry.error();
    }
    if (item.new_name == item.old_name) break;
  }
  return failure;
}

// Compares the entry already at hand first and opens files only when name, attributes and stamps
// have passed. Names are compared exactly, so a change of case alone counts as a change.
Status CheckUnchangedSinceRun(const FoundItem& found, const RecordedItem& item,
                              const RecordedChanges& changes, const SimulatedFiles& simulated) {
  const platform::DirectoryEntry& entry = found.entry;
  if (entry.name != item.new_name && entry.name != item.old_name) {
    return FileError::ChangedSinceRun;
  }
  const std::uint32_t bits = entry.attributes & kRecordedAttributeBits;
  // Attributes are judged only where the run wrote them, and only by the recorded bits; a change
  // in other bits does not stop the undo.
  if (item.new_attributes && bits != *item.new_attributes && bits != item.old_attributes) {
    return FileError::ChangedSinceRun;
  }
  if (const Status stamps = CheckStamps(entry, item); !stamps.ok()) return stamps;
  if (!changes.edits.empty()) {
    auto file = found.folder.OpenFile(entry, platform::FileAccess::Read);
    if (!file.ok()) return file.error();
    if (const Status contents = CheckContents(*file, changes.edits); !contents.ok()) {
      return contents;
    }
  }
  return CheckSidecars(found.folder, changes.sidecars, simulated);
}

// Builds the entry in memory for a simulation and writes nothing. Stamps change only where PutBack
// would write them, so a later CheckSidecars can judge a file by this entry.
platform::DirectoryEntry AsPutBack(const FoundItem& found, const RecordedItem& item,
                                   const RecordedChanges& changes) {
  platform::DirectoryEntry entry = found.entry;
  entry.name = item.old_name;
  if (WritesStamps(item, changes)) {
    entry.modified = item.old_stamps.modified;
    entry.modified_rest_ns = item.old_stamps.modified_rest_ns;
    entry.accessed = item.old_stamps.accessed;
    entry.accessed_rest_ns = item.old_stamps.accessed_rest_ns;
  }
  return entry;
}

// The order matters: the undo is recorded before the first write, bytes and sidecars go before the
// stamps they would move, and the attributes follow because read-only would block the bytes. A
// failure ends the work where it stands, without taking earlier steps back.
Status PutBack(FoundItem& found, const RecordedItem& item, const RecordedChanges& changes,
               RunRecorder* recorder, FolderAbove& folders_above) {
  const platform::Folder& folder = found.folder;
  platform::DirectoryEntry& entry = found.entry;
  const std::vector<ContentsEdit>& edits = changes.edits;
  const bool writes_stamps = WritesStamps(item, changes);
  // The store is put back only where the run changed what it keeps.
  std::optional<platform::AttributeStore> store_now;
  // Read before anything is written, so that the undo's record holds the store as the run left it.
  if (item.old_store) {
    auto store = folder.ReadAttributeStore(entry);
    if (!store.ok()) return store.error();
    store_now = std::move(*store);
  }
  const bool store_changed = store_now != item.old_store;
  if (recorder != nullptr) {
    RecordedItem undo = UndoAsRecorded(found, item, writes_stamps, store_now);
    // Taken ahead of the rename, which moves the folder's stamps, and only when there will be a
    // rename.
    if (undo.new_name != undo.old_name) undo.folder_stamps = recorder->FolderStamps(folder);
    if (const Status noted = recorder->Record(undo); !noted.ok()) return noted;
  }
  if (entry.name != item.old_name) {
    if (const Status renamed = folder.Rename(entry, item.old_name); !renamed.ok()) return renamed;
    // The entry must carry the restored name from here on, since the calls below find the file
    // through it.
    entry.name = item.old_name;
    PutFolderStampsBack(folder, item, folders_above);
  }
  const std::uint32_t bits_now = entry.attributes & kRecordedAttributeBits;
  // A read-only file lends its write permission for the photo's bytes; the attributes come
  // back last either way.
  bool lent = false;
  Status failure;
  if (!edits.empty()) {
    if ((bits_now & kReadOnly) != 0) {
      // Only the read-only bit is dropped: 0x21 becomes 0x20.
      failure = folder.SetAttributes(entry, bits_now & ~kReadOnly);
      lent = failure.ok();
    }
    if (failure.ok()) failure = WriteContents(found, edits, recorder);
  }
  if (failure.ok()) failure = PutSidecarsBack(folder, changes.sidecars, recorder);
  if (failure.ok() && writes_stamps) failure = folder.SetTimes(entry, StampsBefore(item));
  // With permission lent, a failure does not return yet: the attributes must still be put back, or
  // the file would stay writable.
  if (!failure.ok() && !lent) return failure;
  // A lent bit forces the write even when bits_now equals the old attributes, because the file no
  // longer has bits_now.
  const bool writes_attributes = bits_now != item.old_attributes || lent;
  if (writes_attributes) {
    if (const Status attributes = folder.SetAttributes(entry, item.old_attributes);
        !attributes.ok()) {
      // The earlier failure is reported ahead of this one, as it is what stopped the undo.
      return failure.ok() ? attributes : failure;
    }
  }
  if (!failure.ok()) return failure;
  // The attribute and created-time writes may have made a record the item did not have.
  const bool wrote_created = writes_stamps && StampsBefore(item).created.has_value();
  if (!item.old_store || (!store_changed && !writes_attributes && !wrote_created)) return {};
  return folder.RestoreAttributeStore(entry, *item.old_store);
}

}  // namespace stampwise
