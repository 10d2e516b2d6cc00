#include "engine/current.h"
#include "engine/photo_date.h"
#include "engine/stamp_conversion.h"
#include "engine/volume.h"
#include "model/constants.h"
#include "photo/photo_format.h"
#include "platform/path_split.h"
#include "platform/paths.h"
#include "platform/time_zone.h"

namespace stampwise {

namespace {

// An item's stamps are often one instant (a file written once and not read since): each instant
// is converted once.
void SetStamps(TCurrent& item, const platform::DirectoryEntry& entry) {
  const std::optional<TDateTime> created = UTCToLocalDT(entry.created);
  const std::optional<TDateTime> modified =
      entry.modified == entry.created ? created : UTCToLocalDT(entry.modified);
  const std::optional<TDateTime> accessed = entry.accessed == entry.modified ? modified
                                            : entry.accessed == entry.created
                                                ? created
                                                : UTCToLocalDT(entry.accessed);
  if (created) item.CreatedDT = *created;
  if (modified) item.ModifiedDT = *modified;
  if (accessed) item.AccessedDT = *accessed;
}

}  // namespace

std::optional<TDateTime> UTCToLocalDT(platform::FileTime time) {
  const auto local = platform::FileTimeToLocal(time);
  if (!local) return std::nullopt;
  return EncodeDateTime(*local);
}

std::optional<TDateTime> UTCDayCountToLocalDT(TDateTime utc) {
  constexpr std::int64_t kTicksPerMillisecond = 10'000;
  const std::int64_t since = ToMilliseconds(utc) - ToMilliseconds(*EncodeDate(1601, 1, 1));
  if (since < 0) return std::nullopt;
  return UTCToLocalDT(static_cast<platform::FileTime>(since) * kTicksPerMillisecond);
}

bool IsNTFSVolume(const std::u16string& drive) {
  return platform::FileSystemName(drive) == u"NTFS";
}

bool TCurrent::ReadInfo(const std::u16string& P_Name, PhotoDateRead photo_date) {
  *this = TCurrent{};
  FullName = P_Name;
  NameAsRead = P_Name;
  CreatedDT = ModifiedDT = AccessedDT = Photo = StartTime();

  // The folder as the path names it (the user chose it, links on the way included); the item
  // itself is described, never what a link names.
  const std::u16string name = platform::NamePart(P_Name);
  if (name.empty() || platform::IsDriveRoot(P_Name)) return false;
  auto parent = platform::Folder::Open(platform::ContainingFolder(P_Name));
  if (!parent.ok()) return false;
  const auto entry = parent->Describe(name);
  if (!entry.ok()) return false;
  ReadInfo(*parent, P_Name, *entry, photo_date);
  return true;
}

void TCurrent::ReadInfo(const platform::Folder& parent, const std::u16string& P_Name,
                        const platform::DirectoryEntry& entry, PhotoDateRead photo_date) {
  *this = TCurrent{};
  Parent = parent;
  Identity = entry.identity;
  AsListed = entry;
  IsLink = entry.is_link;
  CreatedDT = ModifiedDT = AccessedDT = Photo = StartTime();
  // Made in one piece: the folder part of the path as given, then the name as listed.
  const std::size_t folder_length = platform::DirectoryLength(P_Name);
  FullName.reserve(folder_length + entry.name.size());
  FullName.append(P_Name, 0, folder_length).append(entry.name);
  NameAsRead = FullName;
  Attributes = entry.attributes;
  Size = entry.size;
  // Only a selected one is met here: a walk leaves it out.
  if (platform::IsHiddenListName(entry.name)) {
    ReadFailure = make_error_code(platform::FileError::HiddenListItem);
  }

  IsFile = (Attributes & platform::kAttrDirectory) == 0;
  readonly = (Attributes & platform::kAttrReadOnly) != 0;
  Hidden = (Attributes & platform::kAttrHidden) != 0;
  Archive = (Attributes & platform::kAttrArchive) != 0;
  System = (Attributes & platform::kAttrSystem) != 0;
  Compress = (Attributes & platform::kAttrCompressed) != 0;
  index = (Attributes & platform::kAttrNotContentIndexed) != 0;
  if (!IsFile) IsDirLink = (Attributes & platform::kAttrReparsePoint) != 0;

  SetStamps(*this, entry);
  CreatedAsRead = entry.created;

  // A link is never a photo: nothing is read through it.
  if (IsFile && !IsLink && PhotoFormatOf(platform::ExtensionPart(FullName))) {
    IsPhoto = true;
    HasExif = false;
    if (photo_date == PhotoDateRead::Read) ReadPhotoDate(*this);
  }
}

}  // namespace stampwise
