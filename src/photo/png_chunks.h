#pragma once
// PNG images: the eXIf chunk and the XMP packet of the iTXt chunk with the keyword
// XML:com.adobe.xmp, read through a byte source and patched in place, each changed chunk's CRC
// written anew. A compressed XMP text is read no further; a file without them keeps none.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "photo/byte_source.h"
#include "photo/exif_block_dates.h"
#include "photo/isobmff_boxes.h"
#include "photo/patch_plan.h"

namespace stampwise {

inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                              '\r', '\n', 0x1A, '\n'};
inline constexpr TFourCC kPngExif = FourCC("eXIf");
inline constexpr TFourCC kPngInternationalText = FourCC("iTXt");
inline constexpr TFourCC kPngEnd = FourCC("IEND");
inline constexpr std::string_view kPngXmpKeyword = "XML:com.adobe.xmp";

struct TPngChunk {
  TFourCC Type = 0;
  std::uint64_t Offset = 0;  // of its length field
  std::uint32_t Length = 0;  // of its data
  [[nodiscard]] std::uint64_t DataOffset() const { return Offset + 8; }
  [[nodiscard]] std::uint64_t CrcOffset() const { return DataOffset() + Length; }
};

// The chunks up to IEND, or to the end of a file that lacks it.
[[nodiscard]] TFormatOutcome<std::vector<TPngChunk>> ReadPngChunks(const TByteSource& file);

// The CRC of a chunk: over its type and its data.
[[nodiscard]] std::uint32_t PngChunkCrc(TFourCC type, std::span<const std::uint8_t> data);

[[nodiscard]] TFormatOutcome<TImageDates> ReadPngDates(const TByteSource& file,
                                                       TXmpRead xmp = TXmpRead::Parse);

// Every present value of the three dates becomes date, and the XMP packet follows them.
[[nodiscard]] TPatchOutcome PlanPngDates(const TByteSource& file, TDateTimeTagValue date,
                                         const std::optional<TImageDates>& as_read = std::nullopt);

}  // namespace stampwise
