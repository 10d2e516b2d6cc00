/*
 * Sends a still image to the date reader or the patch planner of its format. Both switches handle
 * the same four formats that IsPatchedStill names, so the three functions must change together
 * when a format is added. Nothing is read from the file here for a format outside that set.
 */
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

TFormatOutcome<TImageDates> ReadStillDates(TPhotoFormat format, const TByteSource& file,
                                           TXmpRead xmp) {
  switch (format) {
    case TPhotoFormat::Tiff: return ReadTiffFileDates(file, xmp);
    case TPhotoFormat::Heif: return ReadHeifDates(file, xmp);
    case TPhotoFormat::Png: return ReadPngDates(file, xmp);
    case TPhotoFormat::Webp: return ReadWebpDates(file, xmp);
    // Listed without a default label, so that a compiler can warn here when TPhotoFormat gains a
    // value that the switch does not handle.
    case TPhotoFormat::Jpeg:
    case TPhotoFormat::QuickTime: break;
  }
  return NotAPatchedStill();
}

TPatchOutcome PlanStillDates(TPhotoFormat format, const TByteSource& file, TDateTimeTagValue date,
                             const std::optional<TImageDates>& as_read) {
  switch (format) {
    case TPhotoFormat::Tiff: return PlanTiffFileDates(file, date, as_read);
    case TPhotoFormat::Heif: return PlanHeifDates(file, date, as_read);
    case TPhotoFormat::Png: return PlanPngDates(file, date, as_read);
    case TPhotoFormat::Webp: return PlanWebpDates(file, date, as_read);
    case TPhotoFormat::Jpeg:
    case TPhotoFormat::QuickTime: break;
  }
  // The same failure as in ReadStillDates, returned as a value and not thrown.
  return NotAPatchedStill();
}

}  // namespace stampwise
