#include "engine/photo_date.h"

#include <exception>

#include "model/constants.h"
#include "photo/errors.h"
#include "photo/exif_data.h"
#include "platform/paths.h"

namespace stampwise {
namespace {

// Values that are missing stay missing: no date tag is ever added.
void AssignPresentDates(TCustomExifData& exif, TDateTimeTagValue date) {
  if (!exif.DateTimeOriginal().MissingOrInvalid()) exif.SetDateTimeOriginal(date);
  if (!exif.DateTimeDigitized().MissingOrInvalid()) exif.SetDateTimeDigitized(date);
  if (!exif.DateTime().MissingOrInvalid()) exif.SetDateTime(date);
}

// The system's reason for a failed read or write; the photo's own for anything else.
platform::Status ReasonOf(const std::exception& failure) {
  if (const auto* file_error = dynamic_cast<const EFileError*>(&failure)) {
    if (file_error->code()) return file_error->code();
  }
  return platform::FileError::PhotoNotWritable;
}

platform::Status PatchInPlace(platform::File& file, TDateTimeTagValue date) {
  try {
    TExifDataPatcher patcher(file);
    AssignPresentDates(patcher, date);
    patcher.CloseFile(true);
    return {};
  } catch (const std::exception& failure) {
    return ReasonOf(failure);
  }
}

platform::Status Rewrite(platform::File& file, TDateTimeTagValue date) {
  try {
    TExifData exif;
    if (!exif.LoadFromGraphic(file)) return platform::FileError::PhotoNotWritable;
    AssignPresentDates(exif, date);
    exif.SaveToGraphic(file);
    return {};
  } catch (const std::exception& failure) {
    return ReasonOf(failure);
  }
}

}  // namespace

void ReadPhotoDate(TCurrent& current) {
  if (!current.Parent) return;
  platform::DirectoryEntry entry;
  entry.name = platform::NamePart(current.NameAsRead);
  entry.identity = current.Identity;
  auto file = current.Parent->OpenFile(entry, platform::FileAccess::Read);
  if (!file.ok()) return;
  try {
    TExifData exif;
    exif.LoadFromGraphic(*file);
    for (const TDateTimeTagValue value :
         {exif.DateTimeOriginal(), exif.DateTimeDigitized(), exif.DateTime()}) {
      if (value.MissingOrInvalid()) continue;
      current.HasExif = true;
      if (value.Value() > EarliestDate && value.Value() < LatestDate) current.Photo = value;
      return;
    }
  } catch (const std::exception&) {
    // Not readable as a photo: no EXIF date, and Photo keeps the start time.
  }
}

platform::Status WritePhotoDate(const TCurrent& current, const TFile&, platform::File& file) {
  const TDateTimeTagValue date(current.Photo);
  if (PatchInPlace(file, date).ok()) return {};
  return Rewrite(file, date);
}

}  // namespace stampwise
