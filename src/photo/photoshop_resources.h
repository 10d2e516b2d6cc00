#pragma once
// The EXIF and XMP image resources of a Photoshop document.
#include <cstdint>
#include <span>

namespace stampwise {

struct PhotoshopMetadata {
  std::span<const std::uint8_t> exif;  // a TIFF structure
  std::span<const std::uint8_t> xmp;   // the packet
};

// 12 bytes at least, beginning with "8BPS".
bool IsPhotoshopDocument(std::span<const std::uint8_t> stream);
// Whatever of the two resources the document holds; a damaged resource block ends the search.
PhotoshopMetadata FindPhotoshopMetadata(std::span<const std::uint8_t> stream);

}  // namespace stampwise
