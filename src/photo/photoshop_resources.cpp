/*
 * Finds the EXIF and XMP image resources of a Photoshop document by stepping over its header and
 * colour mode data into the resource block. One Cursor reads the file's big-endian fields in
 * order, and a second one, limited to the block, keeps a resource from reaching beyond it. The
 * results are views into the caller's stream, which must outlive them; each stays empty when its
 * resource is not found.
 */
#include "photo/photoshop_resources.h"

#include <cstring>

#include "photo/byte_order.h"

namespace stampwise {
namespace {

constexpr std::size_t kFileHeaderSize = 26;
constexpr std::uint16_t kResourceExif = 0x0422;
constexpr std::uint16_t kResourceXmp = 0x0424;

class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> data) : data_(data) {}
  // U32, U16, U8 and Take make no check of their own, so Has must be asked first; that also keeps
  // position_ within the data and this subtraction from wrapping.
  [[nodiscard]] bool Has(std::size_t count) const { return data_.size() - position_ >= count; }
  bool Skip(std::size_t count) {
    if (!Has(count)) return false;
    position_ += count;
    return true;
  }
  std::uint32_t U32() {
    const std::uint32_t value = ReadU32(data_.subspan(position_), TEndianness::BigEndian);
    position_ += 4;
    return value;
  }
  std::uint16_t U16() {
    const std::uint16_t value = ReadU16(data_.subspan(position_), TEndianness::BigEndian);
    position_ += 2;
    return value;
  }
  std::uint8_t U8() { return data_[position_++]; }
  std::span<const std::uint8_t> Take(std::size_t count) {
    const auto taken = data_.subspan(position_, count);
    position_ += count;
    return taken;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
};

}  // namespace

bool IsPhotoshopDocument(std::span<const std::uint8_t> stream) {
  return stream.size() >= 12 && std::memcmp(stream.data(), "8BPS", 4) == 0;
}

PhotoshopMetadata FindPhotoshopMetadata(std::span<const std::uint8_t> stream) {
  PhotoshopMetadata metadata;
  Cursor file(stream);
  if (!file.Skip(kFileHeaderSize) || !file.Has(4)) return metadata;
  const std::uint32_t color_mode_size = file.U32();
  if (!file.Skip(color_mode_size) || !file.Has(4)) return metadata;
  const std::uint32_t resources_size = file.U32();
  if (!file.Has(resources_size)) return metadata;
  Cursor resources(file.Take(resources_size));
  // Twelve bytes is the smallest resource: signature, id, an empty name padded to two bytes, and
  // size.
  while (resources.Has(4 + 2 + 2 + 4)) {
    const std::span<const std::uint8_t> signature = resources.Take(4);
    if (std::memcmp(signature.data(), "8BIM", 4) != 0) break;
    const std::uint16_t id = resources.U16();
    const std::size_t name_length = resources.U8();
    // The name and its length byte together fill an even count: length 0 skips 1 byte, 3 skips 3
    // and 4 skips 5.
    const std::size_t name_padded =
        (name_length + 1 + 1) / 2 * 2 - 1;  // the length byte included, even
    if (!resources.Skip(name_padded) || !resources.Has(4)) break;
    const std::uint32_t size = resources.U32();
    if (!resources.Has(size)) break;
    const std::span<const std::uint8_t> data = resources.Take(size);
    // Data of odd size are followed by a padding byte; if it is missing at the end of the block,
    // the resource still counts.
    if (size % 2 == 1) resources.Skip(1);
    if (id == kResourceExif && metadata.exif.empty()) metadata.exif = data;
    if (id == kResourceXmp && metadata.xmp.empty()) metadata.xmp = data;
  }
  return metadata;
}

}  // namespace stampwise
