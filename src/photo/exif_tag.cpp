/*
 * Turns a tag's stored bytes into sizes, text, numbers and file-ordered values. Data is in the
 * machine's order, so AsCardinal copies it straight into an integer, and only ValueInOrder
 * converts.
 */
#include "photo/exif_tag.h"

#include <algorithm>
#include <cstring>

#include "photo/field_types.h"

namespace stampwise {

std::int64_t TExifTag::DataSize() const {
  return std::int64_t{ElementCount} * TiffTypeSize(DataType);
}

std::string TExifTag::AsText() const { return std::string(Data.begin(), Data.end()); }

std::vector<std::uint8_t> TExifTag::ValueInOrder(TEndianness order) const {
  std::vector<std::uint8_t> value = Data;
  // Makes the length match type and count: missing bytes become zeros, surplus ones are cut, and a
  // negative count gives an empty value.
  value.resize(static_cast<std::size_t>(std::max<std::int64_t>(DataSize(), 0)), 0);
  ConvertValueOrder(value, DataType, MachineOrder(), order);
  return value;
}

std::optional<std::uint32_t> TExifTag::AsCardinal() const {
  if (ElementCount != 1) return std::nullopt;
  if (DataType == kTiffShort && Data.size() == 2) {
    std::uint16_t value;
    std::memcpy(&value, Data.data(), 2);
    return value;
  }
  if ((DataType == kTiffLong || DataType == kTiffIfd) && Data.size() == 4) {
    std::uint32_t value;
    std::memcpy(&value, Data.data(), 4);
    return value;
  }
  return std::nullopt;
}

}  // namespace stampwise
