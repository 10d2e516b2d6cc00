#pragma once
// An XMP sidecar file (NAME.xmp or NAME.EXT.xmp beside a photo): the photo's dates mirrored into
// it as into a packet inside the photo: the property of each date the photo carries, only where
// the sidecar has it, in the same text form. The file is the packet: it may grow.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "photo/date_time_tag_value.h"

namespace stampwise {

// Which of the photo's dates were written: their properties follow.
struct TMirroredDates {
  bool DateTimeOriginal = false;   // exif:DateTimeOriginal
  bool DateTimeDigitized = false;  // exif:DateTimeDigitized
  bool DateTime = false;           // tiff:DateTime (and tiff:datetime)
};

// The sidecar's new contents, or nullopt when none of its properties changes. Raises
// EInvalidXMPPacket for one that does not parse.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> SidecarWithDates(
    std::span<const std::uint8_t> sidecar, const TMirroredDates& dates, TDateTimeTagValue date);

}  // namespace stampwise
