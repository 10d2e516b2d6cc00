#include "photo/container_dates.h"

#include "photo/heif_metadata.h"
#include "photo/png_chunks.h"
#include "photo/tiff_file_dates.h"
#include "photo/webp_chunks.h"

namespace stampwise {
namespace {

TFormatFailure NotAPatchedStill() {
  return {TFormatFailureKind::Unsupported, "No in-place reader for this format"};
}

}  // namespace

bool IsPatchedStill(TPhotoFormat format) {
  return format == TPhotoFormat::Tiff || format == TPhotoFormat::Heif ||
         format == TPhotoFormat::Png || format == TPhotoFormat::Webp;
}

TFormatOutcome<TImageDates> ReadStillDates(TPhotoFormat format, const TByteSource& file) {
  switch (format) {
    case TPhotoFormat::Tiff: return ReadTiffFileDates(file);
    case TPhotoFormat::Heif: return ReadHeifDates(file);
    case TPhotoFormat::Png: return ReadPngDates(file);
    case TPhotoFormat::Webp: return ReadWebpDates(file);
    case TPhotoFormat::Jpeg:
    case TPhotoFormat::QuickTime: break;
  }
  return NotAPatchedStill();
}

TPatchOutcome PlanStillDates(TPhotoFormat format, const TByteSource& file, TDateTimeTagValue date) {
  switch (format) {
    case TPhotoFormat::Tiff: return PlanTiffFileDates(file, date);
    case TPhotoFormat::Heif: return PlanHeifDates(file, date);
    case TPhotoFormat::Png: return PlanPngDates(file, date);
    case TPhotoFormat::Webp: return PlanWebpDates(file, date);
    case TPhotoFormat::Jpeg:
    case TPhotoFormat::QuickTime: break;
  }
  return NotAPatchedStill();
}

}  // namespace stampwise
