#pragma once
// One tag of an EXIF section, its value held in the machine's byte order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "photo/byte_order.h"

namespace stampwise {

inline constexpr std::uint16_t kTagCompression = 259;
inline constexpr std::uint16_t kTagStripOffsets = 273;
inline constexpr std::uint16_t kTagStripByteCounts = 279;
inline constexpr std::uint16_t kTagDateTime = 306;
inline constexpr std::uint16_t kTagThumbnailOffset = 513;
inline constexpr std::uint16_t kTagThumbnailLength = 514;
inline constexpr std::uint16_t kTagXmp = 700;
inline constexpr std::uint16_t kTagIptc = 33723;
inline constexpr std::uint16_t kTagExifPointer = 34665;
inline constexpr std::uint16_t kTagGpsPointer = 34853;
inline constexpr std::uint16_t kTagDateTimeOriginal = 36867;
inline constexpr std::uint16_t kTagDateTimeDigitized = 36868;
inline constexpr std::uint16_t kTagMakerNote = 37500;
inline constexpr std::uint16_t kTagSubSecTime = 37520;
inline constexpr std::uint16_t kTagSubSecTimeOriginal = 37521;
inline constexpr std::uint16_t kTagSubSecTimeDigitized = 37522;
inline constexpr std::uint16_t kTagExifImageWidth = 40962;
inline constexpr std::uint16_t kTagExifImageHeight = 40963;
inline constexpr std::uint16_t kTagInteropPointer = 40965;
inline constexpr std::uint16_t kTagPadding = 0xEA1C;
inline constexpr std::uint16_t kTagOffsetSchema = 0xEA1D;

struct TExifTag {
  std::uint16_t ID = 0;
  std::uint16_t DataType = 0;
  std::int32_t ElementCount = 0;
  std::vector<std::uint8_t> Data;
  std::uint32_t OriginalDataOffset = 0;  // 0: the value was not loaded from a file
  std::uint32_t OriginalDataSize = 0;
  bool WellFormed = true;

  [[nodiscard]] std::int64_t DataSize() const;
  // The bytes as text, whatever the type.
  [[nodiscard]] std::string AsText() const;
  // The value's bytes as a file in that byte order holds them.
  [[nodiscard]] std::vector<std::uint8_t> ValueInOrder(TEndianness order) const;
  // A single SHORT, LONG or IFD value.
  [[nodiscard]] std::optional<std::uint32_t> AsCardinal() const;
};

}  // namespace stampwise
