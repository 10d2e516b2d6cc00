#pragma once
// TIFF files and the raw formats built on TIFF (.tif .tiff .dng .cr2 .nef .nrw .arw .srf .sr2
// .orf .rw2 .pef .erf .3fr .iiq): the dates of IFD0, of the EXIF sub-directory and of the XMP
// packet in IFD0's tag 700, read through a byte source and patched where they lie. The image
// data is never read; a date that does not fit at equal length fails, the file is not rewritten.
#include "photo/byte_source.h"
#include "photo/exif_block_dates.h"
#include "photo/patch_plan.h"

namespace stampwise {

// The numbers after the byte order: TIFF's own and those of Olympus (ORF) and Panasonic (RW2).
inline constexpr std::uint16_t kOrfMagic = 0x4F52;     // "IIRO", "MMOR"
inline constexpr std::uint16_t kOrfOldMagic = 0x5352;  // "IIRS"
inline constexpr std::uint16_t kRw2Magic = 0x0055;     // "IIU\0"
inline constexpr std::uint16_t kBigTiffMagic = 43;

[[nodiscard]] TFormatOutcome<TImageDates> ReadTiffFileDates(const TByteSource& file,
                                                            TXmpRead xmp = TXmpRead::Parse);

// Every present value of the three dates becomes date, and the XMP packet follows them.
[[nodiscard]] TPatchOutcome PlanTiffFileDates(
    const TByteSource& file, TDateTimeTagValue date,
    const std::optional<TImageDates>& as_read = std::nullopt);

}  // namespace stampwise
