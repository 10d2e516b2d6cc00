#pragma once
// HEIF, HEIC and AVIF images (ISO/IEC 23008-12 on 14496-12): the Exif item and the XMP item
// (a mime item of content type application/rdf+xml) of the file's meta box, found through iinf
// and iloc, read through a byte source and patched in place. Only items whose extents lie in the
// file itself (construction method 0) are patched; an item never grows.
#include <cstdint>
#include <string>
#include <vector>

#include "photo/byte_source.h"
#include "photo/exif_block_dates.h"
#include "photo/isobmff_boxes.h"
#include "photo/patch_plan.h"

namespace stampwise {

inline constexpr TFourCC kItemExif = FourCC("Exif");
inline constexpr TFourCC kItemMime = FourCC("mime");
inline constexpr std::string_view kXmpContentType = "application/rdf+xml";

// How iloc says where an item's bytes are.
enum class THeifConstruction : std::uint8_t { File = 0, Idat = 1, Item = 2 };

struct THeifExtent {
  std::uint64_t Offset = 0;  // in the file
  std::uint64_t Length = 0;
};

struct THeifItem {
  std::uint32_t Id = 0;
  TFourCC Type = 0;
  std::string ContentType;
  std::string ContentEncoding;
  bool Protected = false;
  bool External = false;  // its data lies in another file
  THeifConstruction Construction = THeifConstruction::File;
  std::vector<THeifExtent> Extents;  // file offsets for File and Idat, as stored for Item
  bool Located = false;              // iloc names it
};

// True for an ftyp box that names a HEIF brand (mif1, msf1, heic, heix, avif, ...).
[[nodiscard]] bool HasHeifFileType(const TByteSource& file);

// The items of the file's meta box.
[[nodiscard]] TFormatOutcome<std::vector<THeifItem>> ReadHeifItems(const TByteSource& file);

[[nodiscard]] TFormatOutcome<TImageDates> ReadHeifDates(const TByteSource& file);

// Every present value of the three dates becomes date, and the XMP item follows them.
[[nodiscard]] TPatchOutcome PlanHeifDates(const TByteSource& file, TDateTimeTagValue date);

}  // namespace stampwise
