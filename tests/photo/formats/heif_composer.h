#pragma once
// Builds HEIF files with chosen item layouts (iloc versions, field sizes, extents, construction
// methods), damage included, for the tests of the HEIF reader and planner.
#include <cstdint>
#include <string>
#include <vector>

namespace stampwise::testing {

using Bytes = std::vector<std::uint8_t>;

struct HeifComposedItem {
  std::uint32_t id = 1;
  std::string type = "Exif";
  std::string content_type;  // for a mime item
  std::string content_encoding;
  Bytes data;
  std::uint8_t construction = 0;    // 0 in mdat, 1 in idat, 2 from items
  std::vector<std::size_t> splits;  // the data is cut into extents there
  std::uint16_t protection = 0;
  std::uint16_t data_reference = 0;
};

struct HeifLayout {
  std::uint8_t iloc_version = 1;
  std::uint8_t offset_size = 4;
  std::uint8_t length_size = 4;
  std::uint8_t base_offset_size = 0;
  std::uint8_t infe_version = 2;
  std::string brand = "heic";
};

// ftyp, meta (hdlr, iinf, iloc, idat) and mdat. Extents in mdat lie in reverse order, so that an
// item's bytes are not one run; a base offset, when its field is there, is the mdat payload's.
Bytes ComposeHeif(const std::vector<HeifComposedItem>& items, const HeifLayout& layout = {});

// An Exif item's data: the offset field, "Exif" and two zero bytes, then the TIFF structure.
Bytes ExifItemData(const Bytes& tiff);

// A box of the type around the payload.
Bytes Box(const std::string& type, const Bytes& payload);

}  // namespace stampwise::testing
