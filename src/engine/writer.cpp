#include <memory>

#include "engine/current.h"
#include "engine/photo_date.h"
#include "engine/stamp_conversion.h"
#include "engine/stamp_request.h"
#include "engine/volume.h"
#include "platform/paths.h"
#include "platform/time_zone.h"

namespace stampwise {

namespace {

using platform::ItemHandle;

constexpr std::uint32_t kSettableBits = platform::kAttrReadOnly | platform::kAttrHidden |
                                        platform::kAttrSystem | platform::kAttrArchive |
                                        platform::kAttrNotContentIndexed;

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

// The one handle of an item for its compression and time-stamp steps.
class ItemOpener {
 public:
  explicit ItemOpener(const std::u16string& path) : path_(path) {}
  ItemHandle* Get() {
    if (!handle_) {
      handle_ = platform::OpenItemHandle(path_);
      if (!handle_) failed_ = true;
    }
    return handle_.get();
  }
  bool Failed() const { return failed_; }
  void Close() { handle_.reset(); }

 private:
  const std::u16string& path_;
  std::unique_ptr<ItemHandle> handle_;
  bool failed_ = false;
};

// Writes the photo date under the name as read and re-applies the stamps its rewrite disturbed,
// the created time among them: a rewritten file may be a new one.
bool WritePhotoStep(const TCurrent& item, const TFile& files) {
  TCurrent as_read = item;
  as_read.FullName = item.NameAsRead;
  if (!WritePhotoDate(as_read, files)) return false;
  as_read.CreatedAsRead.reset();
  const auto handle = platform::OpenItemHandle(item.NameAsRead);
  return handle && as_read.SetItemTimes(*handle);
}

bool RenameStep(const TCurrent& item, std::int32_t name_list) {
  if (name_list == 0 || item.NameAsRead == item.FullName) return true;
  return platform::RenameItem(item.NameAsRead, item.FullName);
}

bool WriteFileItem(const TCurrent& item, const TFile& files) {
  const std::uint32_t as_read = SettableBitsAsRead(item);
  const std::uint32_t writable = item.Attributes & kSettableBits & ~platform::kAttrReadOnly;
  // Clearing read-only lets the item be opened; writing bits it already has is skipped.
  bool attributes_touched = false;
  const auto make_writable = [&] {
    if (attributes_touched || writable == as_read) return;
    platform::SetFileAttributes(item.NameAsRead, writable);
    attributes_touched = true;
  };

  ItemOpener opener(item.NameAsRead);
  if (ChangesCompression(item, files.Compress)) {
    make_writable();
    if (ItemHandle* handle = opener.Get()) handle->SetCompression(files.Compress == cbChecked);
  }
  if (files.DateTime) {
    make_writable();
    if (ItemHandle* handle = opener.Get()) item.SetItemTimes(*handle);
  }
  if (opener.Failed()) return false;
  opener.Close();

  bool contents_changed = false;
  if (item.HasExif && AsksPhotoDateChange(files)) {
    if (!WritePhotoStep(item, files)) return false;
    contents_changed = true;
  }
  if (!RenameStep(item, files.NameList)) return false;

  const std::uint32_t wanted = item.Attributes & kSettableBits;
  const bool renamed = item.NameAsRead != item.FullName;
  if (wanted == as_read && !attributes_touched && !contents_changed && !renamed) return true;
  return platform::SetFileAttributes(item.FullName, item.Attributes);
}

bool WriteFolderItem(const TCurrent& item, const TFolder& folders) {
  ItemOpener opener(item.NameAsRead);
  if (ChangesCompression(item, folders.Compress)) {
    if (ItemHandle* handle = opener.Get()) handle->SetCompression(folders.Compress == cbChecked);
  }
  if (folders.DateTime) {
    if (ItemHandle* handle = opener.Get()) item.SetItemTimes(*handle);
  }
  if (opener.Failed()) return false;
  opener.Close();

  if (!RenameStep(item, folders.NameList)) return false;
  return platform::SetFileAttributes(item.FullName, item.Attributes);
}

}  // namespace

std::optional<platform::FileTime> LocalDTToUTC(TDateTime local) {
  CalendarTime calendar = DecodeDateTime(local);
  calendar.millisecond = 0;
  return platform::LocalToFileTime(calendar);
}

bool TCurrent::SetItemTimes(platform::ItemHandle& handle) const {
  const auto created = LocalDTToUTC(CreatedDT);
  const auto modified = LocalDTToUTC(ModifiedDT);
  const auto accessed = LocalDTToUTC(AccessedDT);
  if (!created || !modified || !accessed) return false;
  if (*created == CreatedAsRead) return handle.SetAccessedAndModified(*accessed, *modified);
  return handle.SetTimes(*created, *accessed, *modified);
}

bool TCurrent::WriteInfo(const TFile& files, const TFolder& folders) {
  return IsFile ? WriteFileItem(*this, files) : WriteFolderItem(*this, folders);
}

}  // namespace stampwise
