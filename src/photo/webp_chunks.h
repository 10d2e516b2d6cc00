#pragma once
// WebP images (the RIFF container of the WebP format): the EXIF and "XMP " chunks of an extended
// file (one that begins with a VP8X chunk), read through a byte source and patched in place. A
// simple file, without VP8X, holds no metadata.
#include <cstdint>
#include <vector>

#include "photo/byte_source.h"
#include "photo/exif_block_dates.h"
#include "photo/isobmff_boxes.h"
#include "photo/patch_plan.h"

namespace stampwise {

inline constexpr TFourCC kRiffHeader = FourCC("RIFF");
inline constexpr TFourCC kWebpForm = FourCC("WEBP");
inline constexpr TFourCC kWebpExtended = FourCC("VP8X");
inline constexpr TFourCC kWebpExif = FourCC("EXIF");
inline constexpr TFourCC kWebpXmp = FourCC("XMP ");

[[nodiscard]] TFormatOutcome<TImageDates> ReadWebpDates(const TByteSource& file,
                                                        TXmpRead xmp = TXmpRead::Parse);

// Every present value of the three dates becomes date, and the XMP chunk follows them.
[[nodiscard]] TPatchOutcome PlanWebpDates(const TByteSource& file, TDateTimeTagValue date,
                                          const std::optional<TImageDates>& as_read = std::nullopt);

}  // namespace stampwise
