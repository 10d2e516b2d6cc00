#pragma once
// The still images whose dates are patched where they lie, by format: TIFF and raw files, HEIF,
// PNG and WebP. JPEG has its own patcher and rewrite; videos have header times and texts.
#include "photo/byte_source.h"
#include "photo/exif_block_dates.h"
#include "photo/patch_plan.h"
#include "photo/photo_format.h"

namespace stampwise {

[[nodiscard]] bool IsPatchedStill(TPhotoFormat format);
// Both fail as Unsupported for a format that IsPatchedStill does not name.
[[nodiscard]] TFormatOutcome<TImageDates> ReadStillDates(TPhotoFormat format,
                                                         const TByteSource& file,
                                                         TXmpRead xmp = TXmpRead::Parse);
// as_read: what ReadStillDates just gave for file, when known.
[[nodiscard]] TPatchOutcome PlanStillDates(
    TPhotoFormat format, const TByteSource& file, TDateTimeTagValue date,
    const std::optional<TImageDates>& as_read = std::nullopt);

}  // namespace stampwise
