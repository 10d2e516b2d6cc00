#pragma once
// HEIF, HEIC and AVIF images (ISO/IEC 23008-12 on 14496-12): the Exif item and the XMP item
// (a mime item of content type application/rdf+xml) of the file's meta box, found through iinf
// and iloc, read through a byte source and patched in place. Only items whose extents lie in the
// file itself (construction method 0) are patched; an item never grows.
#include "photo/byte_source.h"
#include "photo/exif_block_dates.h"
#include "photo/patch_plan.h"

namespace stampwise {

[[nodiscard]] TFormatOutcome<TImageDates> ReadHeifDates(const TByteSource& file,
                                                        TXmpRead xmp = TXmpRead::Parse);

// Every present value of the three dates becomes date, and the XMP item follows them.
[[nodiscard]] TPatchOutcome PlanHeifDates(const TByteSource& file, TDateTimeTagValue date,
                                          const std::optional<TImageDates>& as_read = std::nullopt);

}  // namespace stampwise
