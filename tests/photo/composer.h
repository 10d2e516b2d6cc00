#pragma once
// Builds TIFF structures and JPEG streams with chosen layouts, damage included, for the photo
// tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "photo/byte_order.h"

namespace stampwise::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view text);

struct ComposedEntry {
  ComposedEntry() = default;
  ComposedEntry(std::uint16_t id_, std::uint16_t type_, std::uint32_t count_, Bytes value_ = {},
                std::optional<std::uint32_t> raw_field_ = std::nullopt)
      : id(id_), type(type_), count(count_), value(std::move(value_)), raw_field(raw_field_) {}

  std::uint16_t id = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  Bytes value;                                // in the file's byte order
  std::optional<std::uint32_t> raw_field;     // written into the value field as it is
  std::optional<std::uint32_t> fixed_offset;  // the value is placed there
  int points_to = -1;                         // a directory whose offset is the value
};

class TiffComposer {
 public:
  explicit TiffComposer(TEndianness order = TEndianness::SmallEndian);
  [[nodiscard]] TEndianness order() const { return order_; }

  // Directory 0 is IFD0. Returns the new directory's index.
  int AddDirectory();
  ComposedEntry& Add(int directory, ComposedEntry entry);
  ComposedEntry& Ascii(int directory, std::uint16_t id, std::string_view text,
                       bool terminated = true);
  ComposedEntry& Short(int directory, std::uint16_t id, std::uint16_t value);
  ComposedEntry& Long(int directory, std::uint16_t id, std::uint32_t value);
  ComposedEntry& Undefined(int directory, std::uint16_t id, const Bytes& value);
  ComposedEntry& Pointer(int directory, std::uint16_t id, int target);
  void Link(int directory, int next);
  // An entry count other than the number of entries.
  void DeclareCount(int directory, std::uint16_t count);
  // Places the directory at a fixed offset instead of in sequence.
  void PlaceAt(int directory, std::uint32_t offset);
  // IFD1 with tags 513 and 514 for a JPEG thumbnail.
  void Thumbnail(int directory, const Bytes& jpeg);
  // An uncompressed RGB thumbnail of that width, stored as strips of rows_per_strip rows each
  // after the directory's values; tag 273 is given their offsets.
  void StripThumbnail(int directory, int width, int height, int rows_per_strip,
                      bool short_offsets = false);
  // Bytes placed at a fixed offset that no entry owns, such as values past a maker note's end.
  void Place(std::uint32_t offset, const Bytes& bytes);
  // A directory with no next link followed by its values, as it reads when it lies at origin
  // (counted from whatever its value offsets count from).
  [[nodiscard]] Bytes DirectoryAt(std::uint32_t origin,
                                  const std::vector<ComposedEntry>& entries) const;

  [[nodiscard]] Bytes Build() const;
  [[nodiscard]] Bytes U16(std::uint16_t value) const;
  [[nodiscard]] Bytes U32(std::uint32_t value) const;

 private:
  struct Directory {
    std::vector<ComposedEntry> entries;
    int next = -1;
    std::optional<std::uint16_t> declared_count;
    std::optional<std::uint32_t> fixed_offset;
    Bytes thumbnail;
    std::vector<Bytes> strips;
  };
  TEndianness order_;
  std::vector<Directory> directories_;
  std::vector<std::pair<std::uint32_t, Bytes>> placed_;
};

Bytes Segment(std::uint8_t marker, const Bytes& data);
Bytes ExifSegment(const Bytes& tiff);
Bytes XmpSegment(std::string_view packet);
// A packet with the given attributes on its rdf:Description and the given elements inside it.
std::string XmpPacket(std::string_view attributes, std::string_view elements = "",
                      std::size_t padding = 0);

// The pixels of an uncompressed strip thumbnail, as StripThumbnail stores them.
Bytes StripPixels(int width, int height);

// A real, decodable JPEG image of the given size with the segments placed right after FF D8,
// in front of its own JFIF APP0 (which is left out when keep_jfif is false).
Bytes MakeJpeg(const std::vector<Bytes>& segments, int width = 16, int height = 16,
               bool keep_jfif = true, int quality = 75);
// The bytes from the first start-of-scan marker to the end.
Bytes ScanData(const Bytes& jpeg);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

// A Photoshop document whose image resources hold the EXIF structure and the XMP packet.
Bytes PhotoshopDocument(const Bytes& tiff, std::string_view packet);

enum class MakerNoteLayout {
  Headerless,  // a directory with offsets from the TIFF header, as Canon and Minolta write it
  Nikon,       // "Nikon" and a TIFF structure of its own, in note_order
};
// A camera's maker note at a fixed offset whose last value lies past the note's declared end,
// as some cameras write them, with the camera's make added to IFD0 (before the EXIF pointer,
// for readers that go by it). Returns the bytes past the end.
Bytes AddMakerNotePastItsEnd(TiffComposer& tiff, int exif, std::uint32_t at, MakerNoteLayout layout,
                             TEndianness note_order);

// A typical camera layout: IFD0 with DateTime, the EXIF sub-directory with both other dates
// and SubSecTimeOriginal, an interoperability directory, a GPS directory and a thumbnail.
TiffComposer CameraTiff(TEndianness order);

}  // namespace stampwise::testing
