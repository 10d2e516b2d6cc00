#include "engine/current.h"
#include "engine/item_recorder.h"
#include "engine/photo_date.h"
#include "engine/photo_write_ahead.h"
#include "engine/stamp_conversion.h"
#include "engine/stamp_request.h"
#include "engine/stamps_only_write.h"
#include "engine/volume.h"
#include "photo/plan_write.h"
#include "platform/paths.h"
#include "platform/time_zone.h"

namespace stampwise {

namespace {

using platform::Status;

constexpr std::uint32_t kSettableBits = platform::kAttrReadOnly | platform::kAttrHidden |
                                        platform::kAttrSystem | platform::kAttrArchive |
                                        platform::kAttrNotContentIndexed;

// 100-ns units in a second: created times are compared to the second they are written to.
constexpr platform::FileTime kTicksPerSecond = 10'000'000;

std::uint32_t SettableBitsAsRead(const TCurrent& item) {
  std::uint32_t bits = 0;
  if (item.readonly) bits |= platform::kAttrReadOnly;
  if (item.Hidden) bits |= platform::kAttrHidden;
  if (item.System) bits |= platform::kAttrSystem;
  if (item.Archive) bits |= platform::kAttrArchive;
  if (item.index) bits |= platform::kAttrNotContentIndexed;
  return bits;
}

bool ChangesCompression(const TCurrent& item, TCheckBoxState requested) {
  return requested != cbGrayed && (requested == cbChecked) != item.Compress &&
         IsNTFSVolume(platform::DrivePart(item.NameAsRead));
}

// One item's writes in their order. The first refusal is the item's failure; the attribute bits
// are still written last when an earlier step lent the item its write permission, so that a
// failed item is never left writable.
class ItemWriter {
 public:
  ItemWriter(const TCurrent& item, ItemRecorder* recorder)
      : item_(item), recorder_(recorder), folder_(*item.Parent), entry_(EntryAsRead(item)) {}

  // The run's record learns of the item before anything of it changes.
  // stamps: whether the write sets the three stamps; stamps it cannot take fail the item here.
  Status Record(bool stamps, bool rename) {
    if (recorder_ == nullptr) return {};
    PlannedWrite plan{nullptr, rename};
    if (stamps) {
      const auto& times = Times();
      if (!times.ok()) return times.error();
      plan.stamps = &*times;
    }
    return recorder_->BeforeWrite(item_, plan);
  }

  // The stamps to write, worked out once for the record and the write.
  const platform::Result<platform::StampWrite>& Times() {
    if (!times_) times_.emplace(item_.ItemTimes());
    return *times_;
  }

  // Clearing read-only lets the item be opened; writing bits it already has is skipped.
  void MakeWritable() {
    const std::uint32_t writable = item_.Attributes & kSettableBits & ~platform::kAttrReadOnly;
    if (attributes_touched_ || writable == SettableBitsAsRead(item_)) return;
    // A refusal here shows again in the step that needed it.
    (void)folder_.SetAttributes(entry_, writable);
    attributes_touched_ = true;
  }

  // Its result is not examined: ntfs-3g accepts the bit on an existing file without compressing
  // it, and the description counts only the later steps.
  void Compress(bool compressed) { (void)folder_.SetCompression(entry_, compressed); }

  Status Stamps() {
    const auto& times = Times();
    if (!times.ok()) return times.error();
    return folder_.SetTimes(entry_, *times);
  }

  // Writes the photo date through one descriptor of the file, which stays the same file, and
  // re-applies the stamps its write disturbed.
  Status Photo(SidecarLedger& sidecars) {
    auto file = folder_.OpenFile(entry_, platform::FileAccess::ReadWrite);
    if (!file.ok()) return file.error();
    if (recorder_ != nullptr) {
      file->WatchContents([recorder = recorder_](const platform::File& changed,
                                                 const platform::ContentsChange& change) {
        return recorder->BeforeContentsChange(changed, change);
      });
    }
    const Status written = WritePhotoDate(item_, *file, sidecars, recorder_);
    // Where no write of the contents touches the attribute bits, they need not be put back.
    contents_changed_ = file->ContentsWriteMayChangeAttributes();
    if (!written.ok()) return written;
    const auto& times = Times();
    if (!times.ok()) return times.error();
    return file->SetTimes(*times);
  }

  Status Rename(std::int32_t name_list) {
    if (name_list == 0) return {};
    const std::u16string new_name = platform::NamePart(item_.FullName);
    if (const Status renamed = folder_.Rename(entry_, new_name); !renamed.ok()) return renamed;
    renamed_ = entry_.name != new_name;
    entry_.name = new_name;
    return {};
  }

  static constexpr bool kAlways = true;

  // A file's bits are written only when something may have changed them; a folder's always.
  Status Attributes(bool always = false) {
    const std::uint32_t wanted = item_.Attributes & kSettableBits;
    if (!always && wanted == SettableBitsAsRead(item_) && !attributes_touched_ &&
        !contents_changed_ && !renamed_) {
      return {};
    }
    return folder_.SetAttributes(entry_, item_.Attributes);
  }

  // The end of an item that failed at status.
  Status Failed(const Status& status) {
    if (attributes_touched_) (void)Attributes();
    return status;
  }

 private:
  const TCurrent& item_;
  ItemRecorder* recorder_;
  const platform::Folder& folder_;
  platform::DirectoryEntry entry_;
  bool attributes_touched_ = false;
  bool contents_changed_ = false;
  bool renamed_ = false;
  std::optional<platform::Result<platform::StampWrite>> times_;
};

Status WriteFileItem(const TCurrent& item, const TFile& files, SidecarLedger& sidecars,
                     ItemRecorder* recorder) {
  ItemWriter writer(item, recorder);
  const bool writes_photo = item.HasExif && AsksPhotoDateChange(files);
  if (const Status recorded = writer.Record(files.DateTime || writes_photo, files.NameList != 0);
      !recorded.ok()) {
    return recorded;
  }
  if (ChangesCompression(item, files.Compress)) {
    writer.MakeWritable();
    writer.Compress(files.Compress == cbChecked);
  }
  if (files.DateTime) {
    writer.MakeWritable();
    if (const Status stamped = writer.Stamps(); !stamped.ok()) return writer.Failed(stamped);
  }
  if (writes_photo) {
    if (const Status photo = writer.Photo(sidecars); !photo.ok()) return writer.Failed(photo);
  }
  if (const Status renamed = writer.Rename(files.NameList); !renamed.ok()) {
    return writer.Failed(renamed);
  }
  return writer.Attributes();
}

Status WriteFolderItem(const TCurrent& item, const TFolder& folders, ItemRecorder* recorder) {
  ItemWriter writer(item, recorder);
  if (const Status recorded = writer.Record(folders.DateTime, folders.NameList != 0);
      !recorded.ok()) {
    return recorded;
  }
  if (ChangesCompression(item, folders.Compress)) writer.Compress(folders.Compress == cbChecked);
  if (folders.DateTime) {
    if (const Status stamped = writer.Stamps(); !stamped.ok()) return stamped;
  }
  if (const Status renamed = writer.Rename(folders.NameList); !renamed.ok()) return renamed;
  return writer.Attributes(ItemWriter::kAlways);
}

// Whether the stamp to write is the one read, at the milliseconds the engine keeps.
bool Unchanged(TDateTime stamp, platform::FileTime as_read) {
  const auto read = UTCToLocalDT(as_read);
  return read && ToMilliseconds(*read) == ToMilliseconds(stamp);
}

}  // namespace

platform::DirectoryEntry EntryAsRead(const TCurrent& item) {
  platform::DirectoryEntry entry;
  entry.name = platform::NamePart(item.NameAsRead);
  entry.identity = item.Identity;
  return entry;
}

bool WritesStampsOnly(const TCurrent& item, const TFile& files) {
  // Bits written or lent (read-only cleared to open the item) would reach its attribute store
  // and the folder's list of hidden names.
  const bool keeps_bits = (item.Attributes & kSettableBits) == SettableBitsAsRead(item);
  return item.IsFile && !item.IsLink && !item.ReadFailure && item.Parent && files.DateTime &&
         !(item.HasExif && AsksPhotoDateChange(files)) && files.NameList == 0 && keeps_bits &&
         !item.readonly && !ChangesCompression(item, files.Compress);
}

platform::Result<platform::StampWrite> RecordStampsWrite(const TCurrent& item,
                                                         ItemRecorder* recorder) {
  ItemWriter writer(item, recorder);
  if (const Status recorded = writer.Record(true, false); !recorded.ok()) {
    return recorded.error();
  }
  return writer.Times();
}

std::optional<PhotoWriteAhead> PhotoWriteAhead::Plan(const TCurrent& item, const TFile& files,
                                                     SidecarLedger& sidecars,
                                                     ItemRecorder* recorder) {
  const bool keeps_bits = (item.Attributes & kSettableBits) == SettableBitsAsRead(item);
  if (!item.IsFile || item.IsLink || item.ReadFailure || !item.Parent || !item.HasExif ||
      !AsksPhotoDateChange(files) || files.NameList != 0 || !keeps_bits || item.readonly ||
      ChangesCompression(item, files.Compress) || !PlansPhotoPatch(item, sidecars)) {
    return std::nullopt;
  }
  const platform::DirectoryEntry entry = EntryAsRead(item);
  auto file = item.Parent->OpenFile(entry, platform::FileAccess::ReadWrite);
  // A file that cannot be opened, or whose bits a contents write moves, is the writer's.
  if (!file.ok() || file->ContentsWriteMayChangeAttributes()) return std::nullopt;
  auto patch = PlanPhotoPatch(item, *file);
  if (!patch) return std::nullopt;
  PhotoWriteAhead write(*item.Parent, entry, std::move(*file));
  ItemWriter writer(item, recorder);
  write.recorded_ = writer.Record(true, false);
  // Stamps it cannot take fail the item before anything is written, recorded or not.
  if (write.recorded_.ok() && !writer.Times().ok()) write.recorded_ = writer.Times().error();
  if (!write.recorded_.ok()) return write;
  write.times_ = *writer.Times();
  write.patch_ = std::move(*patch);
  if (recorder != nullptr && write.patch_.ok() && !write.patch_->spans.empty()) {
    const platform::Status told = recorder->BeforeContentsChange(
        write.file_, ChangeOf(write.patch_->spans, write.patch_->new_length));
    if (!told.ok()) write.patch_ = told.error();
  }
  return write;
}

bool PhotoWriteAhead::Flushes() const {
  return recorded_.ok() && patch_.ok() &&
         (patch_->spans.size() > 1 || patch_->new_length != patch_->size);
}

platform::Status PhotoWriteAhead::Write() {
  if (!recorded_.ok()) return recorded_;
  if (const Status stamped = folder_.SetTimes(entry_, times_); !stamped.ok()) return stamped;
  if (!patch_.ok()) return patch_.error();
  if (const Status written = WritePlannedPatch(file_, *patch_); !written.ok()) return written;
  return file_.SetTimes(times_);
}

std::optional<platform::FileTime> LocalDTToUTC(TDateTime local) {
  CalendarTime calendar = DecodeDateTime(local);
  calendar.millisecond = 0;
  return platform::LocalToFileTime(calendar);
}

platform::Result<platform::StampWrite> TCurrent::ItemTimes() const {
  const auto too_large = [] { return std::make_error_code(std::errc::value_too_large); };
  // A stamp the run leaves as it was goes back as read, to the nanosecond: a contents write
  // moves it, and cutting it would change what the run did not. Only the others are converted.
  platform::StampWrite times;
  if (Unchanged(ModifiedDT, AsListed.modified)) {
    times.modified = AsListed.modified;
    times.modified_rest_ns = AsListed.modified_rest_ns;
  } else if (const auto modified = LocalDTToUTC(ModifiedDT)) {
    times.modified = *modified;
  } else {
    return too_large();
  }
  if (Unchanged(AccessedDT, AsListed.accessed)) {
    times.accessed = AsListed.accessed;
    times.accessed_rest_ns = AsListed.accessed_rest_ns;
  } else if (const auto accessed = LocalDTToUTC(AccessedDT)) {
    times.accessed = *accessed;
  } else {
    return too_large();
  }
  if (CreatedAsRead && Unchanged(CreatedDT, *CreatedAsRead)) return times;
  const auto created = LocalDTToUTC(CreatedDT);
  if (!created) return too_large();
  if (*created == CreatedAsRead) return times;
  times.created = *created;
  // One that stays in the second it was read in is only cut to the whole second: an item that
  // cannot keep a created time of its own does not fail for that.
  times.created_optional =
      CreatedAsRead && *created / kTicksPerSecond == *CreatedAsRead / kTicksPerSecond;
  return times;
}

platform::Status TCurrent::WriteInfo(const TFile& files, const TFolder& folders) {
  SidecarLedger sidecars;
  return WriteInfo(files, folders, sidecars);
}

platform::Status TCurrent::WriteInfo(const TFile& files, const TFolder& folders,
                                     SidecarLedger& sidecars, ItemRecorder* recorder) {
  if (ReadFailure) return ReadFailure;
  if (!Parent) return std::make_error_code(std::errc::no_such_file_or_directory);
  return IsFile ? WriteFileItem(*this, files, sidecars, recorder)
                : WriteFolderItem(*this, folders, recorder);
}

}  // namespace stampwise
