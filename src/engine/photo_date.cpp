#include "engine/photo_date.h"

#include <exception>

#include "model/constants.h"
#include "photo/exif_data.h"

namespace stampwise {
namespace {

// Values that are missing stay missing: no date tag is ever added.
void AssignPresentDates(TCustomExifData& exif, TDateTimeTagValue date) {
  if (!exif.DateTimeOriginal().MissingOrInvalid()) exif.SetDateTimeOriginal(date);
  if (!exif.DateTimeDigitized().MissingOrInvalid()) exif.SetDateTimeDigitized(date);
  if (!exif.DateTime().MissingOrInvalid()) exif.SetDateTime(date);
}

bool PatchInPlace(const std::u16string& path, TDateTimeTagValue date) {
  try {
    TExifDataPatcher patcher(path);
    AssignPresentDates(patcher, date);
    patcher.CloseFile(true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Rewrite(const std::u16string& path, TDateTimeTagValue date) {
  try {
    TExifData exif;
    if (!exif.LoadFromGraphic(path)) return false;
    AssignPresentDates(exif, date);
    exif.SaveToGraphic(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void ReadPhotoDate(TCurrent& current) {
  try {
    TExifData exif;
    exif.LoadFromGraphic(current.FullName);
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

bool WritePhotoDate(const TCurrent& current, const TFile&) {
  const TDateTimeTagValue date(current.Photo);
  return PatchInPlace(current.FullName, date) || Rewrite(current.FullName, date);
}

}  // namespace stampwise
