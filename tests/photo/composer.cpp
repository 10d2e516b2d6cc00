/*
 * Builds TIFF blocks, JPEG streams, XMP packets and Photoshop documents in memory as input for the
 * photo tests. A TiffComposer collects entries and settings per directory, and no offset is
 * settled until Build, which first works out where each directory lies and then writes the bytes,
 * so an entry may point to a directory added later. Wrong counts, raw value fields and overlapping
 * data are written as asked, which is how damaged layouts are made. The free functions wrap such a
 * block as a segment or an image resource, and MakeJpeg joins segments to a freshly encoded image.
 */
#include "composer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "photo/exif_tag.h"
#include "photo/field_types.h"
#include "photo/jpeg_segments.h"
#include "platform/jpeg_codec.h"

namespace stampwise::testing {
namespace {

using namespace std::string_literals;

// The baseline TIFF tags an uncompressed RGB thumbnail is described with.
constexpr std::uint16_t kTagImageWidth = 256;
constexpr std::uint16_t kTagImageLength = 257;
constexpr std::uint16_t kTagBitsPerSample = 258;
constexpr std::uint16_t kTagPhotometric = 262;
constexpr std::uint16_t kTagSamplesPerPixel = 277;
constexpr std::uint16_t kTagRowsPerStrip = 278;
// These last two are values stored under the compression and photometric tags, not tag ids like
// the constants above.
constexpr std::uint16_t kUncompressed = 1;
constexpr std::uint16_t kPhotometricRgb = 2;

}  // namespace

// Copies the whole view, embedded NULs included. A plain literal converts to a view that stops at
// its first NUL, so callers that need a stored terminator pass a string made with the s suffix.
Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Directory 0 exists from the start, so Build can put offsets[0] in the header without checking
// for an empty list.
TiffComposer::TiffComposer(TEndianness order) : order_(order) { AddDirectory(); }

int TiffComposer::AddDirectory() {
  directories_.emplace_back();
  return static_cast<int>(directories_.size()) - 1;
}

// The reference points into the directory's entry vector, so it holds only until the next entry is
// added to that directory. A bad index, negative ones included, makes at() throw
// std::out_of_range.
ComposedEntry& TiffComposer::Add(int directory, ComposedEntry entry) {
  auto& entries = directories_.at(static_cast<std::size_t>(directory)).entries;
  entries.push_back(std::move(entry));
  return entries.back();
}

Bytes TiffComposer::U16(std::uint16_t value) const {
  Bytes out;
  AppendU16(out, value, order_);
  return out;
}

Bytes TiffComposer::U32(std::uint32_t value) const {
  Bytes out;
  AppendU32(out, value, order_);
  return out;
}

// The count includes the NUL when there is one: "25" is stored with count 3, or with count 2 when
// terminated is false.
ComposedEntry& TiffComposer::Ascii(int directory, std::uint16_t id, std::string_view text,
                                   bool terminated) {
  Bytes value = ToBytes(text);
  if (terminated) value.push_back(0);
  const auto count = static_cast<std::uint32_t>(value.size());
  return Add(directory, {id, kTiffAscii, count, std::move(value)});
}

ComposedEntry& TiffComposer::Short(int directory, std::uint16_t id, std::uint16_t value) {
  return Add(directory, {id, kTiffShort, 1, U16(value)});
}

ComposedEntry& TiffComposer::Long(int directory, std::uint16_t id, std::uint32_t value) {
  return Add(directory, {id, kTiffLong, 1, U32(value)});
}

ComposedEntry& TiffComposer::Undefined(int directory, std::uint16_t id, const Bytes& value) {
  return Add(directory, {id, kTiffUndefined, static_cast<std::uint32_t>(value.size()), value});
}

ComposedEntry& TiffComposer::Pointer(int directory, std::uint16_t id, int target) {
  ComposedEntry& entry = Add(directory, {id, kTiffLong, 1, U32(0)});
  entry.points_to = target;
  return entry;
}

void TiffComposer::Link(int directory, int next) {
  directories_.at(static_cast<std::size_t>(directory)).next = next;
}

void TiffComposer::DeclareCount(int directory, std::uint16_t count) {
  directories_.at(static_cast<std::size_t>(directory)).declared_count = count;
}

void TiffComposer::PlaceAt(int directory, std::uint32_t offset) {
  directories_.at(static_cast<std::size_t>(directory)).fixed_offset = offset;
}

void TiffComposer::Thumbnail(int directory, const Bytes& jpeg) {
  directories_.at(static_cast<std::size_t>(directory)).thumbnail = jpeg;
  Short(directory, kTagCompression, 6);
  // Zero until Build knows where the thumbnail lands and overwrites this field. With an empty jpeg
  // it stays zero.
  Long(directory, kTagThumbnailOffset, 0);
  Long(directory, kTagThumbnailLength, static_cast<std::uint32_t>(jpeg.size()));
}

// Cuts the pixels into strips and adds the entries that describe them. Width 4, height 5 and two
// rows per strip give 60 bytes in strips of 24, 24 and 12. Width and rows_per_strip must be
// positive, because a strip size of zero would keep the loop from advancing.
void TiffComposer::StripThumbnail(int directory, int width, int height, int rows_per_strip,
                                  bool short_offsets) {
  const Bytes pixels = StripPixels(width, height);
  const std::size_t strip_size = static_cast<std::size_t>(width) * 3 * rows_per_strip;
  std::vector<Bytes>& strips = directories_.at(static_cast<std::size_t>(directory)).strips;
  Bytes counts;
  for (std::size_t at = 0; at < pixels.size(); at += strip_size) {
    // The last strip is shorter when the height is not a multiple of rows_per_strip.
    const std::size_t size = std::min(strip_size, pixels.size() - at);
    strips.emplace_back(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                        pixels.begin() + static_cast<std::ptrdiff_t>(at + size));
    const Bytes count = U32(static_cast<std::uint32_t>(size));
    counts.insert(counts.end(), count.begin(), count.end());
  }
  const auto strip_count = static_cast<std::uint32_t>(strips.size());
  // Entries are written in the order they are added and nothing sorts them, while TIFF wants
  // ascending tag ids, so the order of these calls matters.
  Short(directory, kTagImageWidth, static_cast<std::uint16_t>(width));
  Short(directory, kTagImageLength, static_cast<std::uint16_t>(height));
  Bytes bits;
  for (int sample = 0; sample < 3; ++sample) {
    const Bytes eight = U16(8);
    bits.insert(bits.end(), eight.begin(), eight.end());
  }
  // Three SHORTs take 6 bytes, more than the 4 an entry holds, so this value goes to the area
  // after the directory.
  Add(directory, {kTagBitsPerSample, kTiffShort, 3, bits});
  Short(directory, kTagCompression, kUncompressed);
  Short(directory, kTagPhotometric, kPhotometricRgb);
  // The zeros only reserve space. Their length must equal that of the real offsets, 2 or 4 bytes
  // per strip, because Build sizes the directory from this value before it knows where the strips
  // lie.
  Add(directory, {kTagStripOffsets, short_offsets ? kTiffShort : kTiffLong, strip_count,
                  Bytes(std::size_t{short_offsets ? 2U : 4U} * strip_count, 0)});
  Short(directory, kTagSamplesPerPixel, 3);
  Short(directory, kTagRowsPerStrip, static_cast<std::uint16_t>(rows_per_strip));
  Add(directory, {kTagStripByteCounts, kTiffLong, strip_count, counts});
}

// Build writes these blocks after all directories and in call order, so they overwrite whatever
// lies at the same offset, and a later block wins over an earlier one.
void TiffComposer::Place(std::uint32_t offset, const Bytes& bytes) {
  placed_.emplace_back(offset, bytes);
}

// Uses only the id, type, count and value of each entry; raw_field, fixed_offset and points_to
// have no effect here, unlike in Build.
Bytes TiffComposer::DirectoryAt(std::uint32_t origin,
                                const std::vector<ComposedEntry>& entries) const {
  Bytes directory = U16(static_cast<std::uint16_t>(entries.size()));
  Bytes values;
  // Values start after the 2-byte count, 12 bytes per entry and the 4-byte next link. With three
  // entries that is 2 + 36 + 4 = 42, so at origin 8 the first long value is at offset 50.
  const std::size_t values_at = 2 + 12 * entries.size() + 4;
  for (const ComposedEntry& entry : entries) {
    Bytes field = entry.value;
    if (entry.value.size() > 4) {
      // The offset must be taken before the value is appended, while values.size() still marks
      // where this value starts.
      field = U32(static_cast<std::uint32_t>(origin + values_at + values.size()));
      values.insert(values.end(), entry.value.begin(), entry.value.end());
    }
    field.resize(4, 0);
    for (const Bytes& part : {U16(entry.id), U16(entry.type), U32(entry.count), field}) {
      directory.insert(directory.end(), part.begin(), part.end());
    }
  }
  const Bytes no_next = U32(0);
  directory.insert(directory.end(), no_next.begin(), no_next.end());
  directory.insert(directory.end(), values.begin(), values.end());
  return directory;
}

Bytes TiffComposer::Build() const {
  // Offsets first: directories in sequence (or where placed), each followed by its values.
  std::vector<std::uint32_t> offsets(directories_.size());
  // The TIFF header takes the first 8 bytes.
  std::uint32_t cursor = 8;
  for (std::size_t i = 0; i < directories_.size(); ++i) {
    const Directory& directory = directories_[i];
    // This sum must cover exactly what the second pass writes in sequence for the directory, or
    // the next one would overlap it. In CameraTiff, IFD0 has four entries and values of 17 and 20
    // bytes, so it takes 2 + 48 + 4 + 37 = 91 bytes and the directory after it starts at 99. No
    // alignment padding is added.
    std::uint32_t size = static_cast<std::uint32_t>(2 + 12 * directory.entries.size() + 4);
    for (const ComposedEntry& entry : directory.entries) {
      if (entry.value.size() > 4 && !entry.fixed_offset)
        size += static_cast<std::uint32_t>(entry.value.size());
    }
    size += static_cast<std::uint32_t>(directory.thumbnail.size());
    for (const Bytes& strip : directory.strips) size += static_cast<std::uint32_t>(strip.size());
    // A directory at a fixed offset leaves the cursor alone, so the others close up as if it were
    // not there. Nothing checks that the two regions stay apart.
    if (directory.fixed_offset) {
      offsets[i] = *directory.fixed_offset;
    } else {
      offsets[i] = cursor;
      cursor += size;
    }
  }
  Bytes out(cursor, 0);
  // Grows the output on demand, since fixed offsets may lie past the cursor. Gaps that nothing
  // fills read as zero.
  const auto put = [&out](std::size_t at, const Bytes& bytes) {
    if (out.size() < at + bytes.size()) out.resize(at + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(0, ToBytes(order_ == TEndianness::SmallEndian ? "II" : "MM"));
  put(2, U16(42));
  put(4, U32(offsets[0]));
  for (std::size_t i = 0; i < directories_.size(); ++i) {
    const Directory& directory = directories_[i];
    std::size_t at = offsets[i];
    std::size_t value_at = at + 2 + 12 * directory.entries.size() + 4;
    // The strips follow the values and the JPEG thumbnail.
    std::size_t strip_at = value_at + directory.thumbnail.size();
    // The strips' position is needed before the values are written, because the strip offsets are
    // themselves one of those values. Adding up the same values as the first pass gives the point
    // where value_at will end, plus the thumbnail.
    for (const ComposedEntry& entry : directory.entries) {
      if (entry.value.size() > 4 && !entry.fixed_offset) strip_at += entry.value.size();
    }
    Bytes strip_offsets;
    const ComposedEntry* offsets_entry = nullptr;
    for (const ComposedEntry& entry : directory.entries) {
      if (entry.id == kTagStripOffsets) offsets_entry = &entry;
    }
    for (const Bytes& strip : directory.strips) {
      // The type of the strip offsets entry sets the width of each offset. Without such an entry
      // the offsets are made as LONGs and no entry carries them.
      const Bytes offset = offsets_entry && offsets_entry->type == kTiffShort
                               ? U16(static_cast<std::uint16_t>(strip_at))
                               : U32(static_cast<std::uint32_t>(strip_at));
      strip_offsets.insert(strip_offsets.end(), offset.begin(), offset.end());
      put(strip_at, strip);
      strip_at += strip.size();
    }
    // A declared count changes only this number. All real entries are still written and the next
    // link still follows the last of them, so a reader that trusts a larger count takes the link
    // and the values for entries.
    put(at, U16(directory.declared_count.value_or(
                static_cast<std::uint16_t>(directory.entries.size()))));
    at += 2;
    for (const ComposedEntry& entry : directory.entries) {
      const bool strip_offsets_entry = entry.id == kTagStripOffsets && !directory.strips.empty();
      // A pointer target wins over strip offsets, and those win over the entry's own value. A
      // strip offsets entry in a directory without strips keeps the value it was given.
      const Bytes value = entry.points_to >= 0
                              ? U32(offsets[static_cast<std::size_t>(entry.points_to)])
                          : strip_offsets_entry ? strip_offsets
                                                : entry.value;
      put(at, U16(entry.id));
      put(at + 2, U16(entry.type));
      put(at + 4, U32(entry.count));
      Bytes field;
      // A raw field replaces the value or its offset, and the value's bytes are then not written
      // anywhere.
      if (entry.raw_field) {
        field = U32(*entry.raw_field);
      } else if (value.size() > 4) {
        const std::size_t where = entry.fixed_offset.value_or(static_cast<std::uint32_t>(value_at));
        put(where, value);
        // Only values in sequence move the position; one at a fixed offset takes no room in the
        // value area.
        if (!entry.fixed_offset) value_at += value.size();
        field = U32(static_cast<std::uint32_t>(where));
      } else {
        field = value;
        // Short values sit at the start of the field in either byte order. A SHORT of 6 becomes 06
        // 00 00 00 in little-endian and 00 06 00 00 in big-endian.
        field.resize(4, 0);
      }
      put(at + 8, field);
      at += 12;
    }
    put(at, U32(directory.next >= 0 ? offsets[static_cast<std::size_t>(directory.next)] : 0));
    if (!directory.thumbnail.empty()) {
      // By now value_at has passed the last value in sequence, so the thumbnail starts right
      // behind the values. Its offset is known only here, which is why the entry written above is
      // patched afterwards.
      put(value_at, directory.thumbnail);
      // Point tag 513 at the thumbnail's bytes.
      std::size_t entry_at = offsets[i] + 2;
      for (const ComposedEntry& entry : directory.entries) {
        if (entry.id == kTagThumbnailOffset)
          put(entry_at + 8, U32(static_cast<std::uint32_t>(value_at)));
        entry_at += 12;
      }
    }
  }
  // Placed last so that these bytes survive whatever the directories wrote at the same offsets.
  for (const auto& [offset, bytes] : placed_) put(offset, bytes);
  return out;
}

// The pattern depends only on the size, so a test can call this again to get the pixels it should
// find. Values repeat every 253 bytes, which is not a multiple of the 3-byte pixel.
Bytes StripPixels(int width, int height) {
  Bytes pixels(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(i * 13 % 253);
  return pixels;
}

// The big-endian length counts its own two bytes but not the marker: 300 bytes of data give 302,
// stored as 01 2E. The field has 16 bits, so data may be at most 65533 bytes long.
Bytes Segment(std::uint8_t marker, const Bytes& data) {
  const std::size_t length = data.size() + 2;
  Bytes out(data.size() + 4);
  out[0] = 0xFF;
  out[1] = marker;
  out[2] = static_cast<std::uint8_t>(length >> 8);
  out[3] = static_cast<std::uint8_t>(length);
  std::copy(data.begin(), data.end(), out.begin() + 4);
  return out;
}

Bytes ExifSegment(const Bytes& tiff) {
  Bytes data = ToBytes(kExifHeader);
  data.insert(data.end(), tiff.begin(), tiff.end());
  return Segment(kMarkerAPP1, data);
}

Bytes XmpSegment(std::string_view packet) {
  Bytes data = ToBytes(kXmpNamespaceId);
  data.insert(data.end(), packet.begin(), packet.end());
  return Segment(kMarkerAPP1, data);
}

// Attributes and elements are pasted in unescaped, so they must already be valid XML and may use
// the prefixes declared here. The start tag stays open until the attributes are in. The padding is
// spaces between the XML and the closing packet instruction.
std::string XmpPacket(std::string_view attributes, std::string_view elements, std::size_t padding) {
  std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
      " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""
      " xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" ";
  packet += attributes;
  packet += ">\n";
  packet += elements;
  packet += "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n";
  packet += std::string(padding, ' ');
  packet += "<?xpacket end=\"w\"?>";
  return packet;
}

Bytes MakeJpeg(const std::vector<Bytes>& segments, int width, int height, bool keep_jfif,
               int quality) {
  platform::RgbImage image{width, height, {}};
  image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
  const auto encoded = platform::EncodeJpeg(image, quality);
  if (!encoded) throw std::runtime_error("cannot encode a test image");
  Bytes out{0xFF, 0xD8};
  for (const Bytes& segment : segments) out.insert(out.end(), segment.begin(), segment.end());
  // Skips the encoder's own FF D8, which the output already has.
  std::size_t rest = 2;
  const bool jfif = (*encoded)[2] == 0xFF && (*encoded)[3] == kMarkerAPP0;
  // The segment length starts at byte 4 and counts itself, so the segment ends at 4 + length. A
  // length of 16 makes the copy start at byte 20.
  if (jfif && !keep_jfif) rest = 4 + (std::size_t{(*encoded)[4]} << 8 | (*encoded)[5]);
  out.insert(out.end(), encoded->begin() + static_cast<std::ptrdiff_t>(rest), encoded->end());
  return out;
}

Bytes ScanData(const Bytes& jpeg) {
  TJPEGHeaderParser walk(jpeg, Markers({kMarkerSOS}));
  const auto scan = walk.Next();
  // An empty result means that no start-of-scan marker was found.
  if (!scan) return {};
  return Bytes(jpeg.begin() + static_cast<std::ptrdiff_t>(scan->Offset), jpeg.end());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened also ends up here, because the stream keeps its failed state
  // through the write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty vector, not an exception.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes PhotoshopDocument(const Bytes& tiff, std::string_view packet) {
  // The 26-byte header (version 1), then an empty colour mode section.
  Bytes out(26 + 4, 0);
  std::copy_n("8BPS", 4, out.begin());
  out[5] = 1;
  Bytes resources;
  // Appends one resource: signature, id, an empty name padded to two bytes, a big-endian size and
  // the data. The size leaves out the pad byte that keeps resources at even lengths, so 5 bytes of
  // data are stored with size 5 and take 12 + 6 = 18 bytes.
  const auto add = [&resources](std::uint16_t id, const Bytes& data) {
    Bytes header = ToBytes("8BIM");
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 0, 0});
    const auto size = static_cast<std::uint32_t>(data.size());
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                   static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
    resources.insert(resources.end(), header.begin(), header.end());
    resources.insert(resources.end(), data.begin(), data.end());
    if (data.size() % 2) resources.push_back(0);
  };
  add(0x0422, tiff);
  add(0x0424, ToBytes(packet));
  // The section length does include the pad bytes, since it is taken from the finished resources.
  const auto size = static_cast<std::uint32_t>(resources.size());
  out.insert(out.end(),
             {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
              static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
  out.insert(out.end(), resources.begin(), resources.end());
  return out;
}

// Builds a complete note, then cuts it where the last value begins. The front part becomes the
// maker note entry and the rest is placed directly behind it, so the last entry's offset still
// leads to its bytes. Nothing checks for overlap, so at must lie clear of the other data.
Bytes AddMakerNotePastItsEnd(TiffComposer& tiff, int exif, std::uint32_t at, MakerNoteLayout layout,
                             TEndianness note_order) {
  constexpr std::uint16_t kTagMake = 271;
  TiffComposer note_values(note_order);
  Bytes note;
  std::vector<ComposedEntry> entries;
  std::size_t declared = 0;
  if (layout == MakerNoteLayout::Headerless) {
    tiff.Ascii(0, kTagMake, "Canon");
    entries = {
        {0x0006, kTiffAscii, 14, ToBytes("IMG:PowerShot\0"s)},
        {0x0007, kTiffAscii, 13, ToBytes("Firmware 1.0\0"s)},
        {0x0009, kTiffAscii, 32, ToBytes("Owner past the note's end"s + std::string(7, '\0'))}};
    // Offsets count from the outer TIFF header, hence origin at, and the note uses the outer byte
    // order; note_order has no effect in this layout.
    note = TiffComposer(tiff.order()).DirectoryAt(at, entries);
    // Covers the directory and the first two values, 42 + 14 + 13 = 69 bytes, and leaves out the
    // 32-byte owner text.
    declared = 2 + 12 * entries.size() + 4 + 14 + 13;
  } else {
    tiff.Ascii(0, kTagMake, "NIKON CORPORATION");
    Bytes bit_depth;
    for (const int value : {0, 1, 0, 12}) {
      const Bytes word = note_values.U16(static_cast<std::uint16_t>(value));
      bit_depth.insert(bit_depth.end(), word.begin(), word.end());
    }
    entries = {{0x0001, kTiffUndefined, 4, ToBytes("0210")},
               {0x0004, kTiffAscii, 8, ToBytes("FINE   \0"s)},
               {0x0e22, kTiffShort, 4, bit_depth}};
    note = ToBytes("Nikon\0\x02\x10\0\0"s);
    const Bytes header = ToBytes(note_order == TEndianness::SmallEndian ? "II" : "MM");
    note.insert(note.end(), header.begin(), header.end());
    // Value offsets count from the note's inner TIFF header, not from the file's, so the directory
    // is built for origin 8 wherever the note lies.
    for (const Bytes& part :
         {note_values.U16(42), note_values.U32(8), note_values.DirectoryAt(8, entries)}) {
      note.insert(note.end(), part.begin(), part.end());
    }
    // The 10-byte prefix, the inner header, the directory and the one 8-byte text make 10 + 8 + 42
    // + 8 = 68. The four-byte first value sits inside its entry, and the 8 bytes of bit_depth fall
    // past the end.
    declared = 10 + 8 + 2 + 12 * entries.size() + 4 + 8;
  }
  tiff.Undefined(exif, kTagMakerNote,
                 Bytes(note.begin(), note.begin() + static_cast<std::ptrdiff_t>(declared)))
      .fixed_offset = at;
  Bytes past_end(note.begin() + static_cast<std::ptrdiff_t>(declared), note.end());
  tiff.Place(at + static_cast<std::uint32_t>(declared), past_end);
  return past_end;
}

// Every long value, pointer and link is resolved by Build, so a caller can still add to the
// returned composer before building.
TiffComposer CameraTiff(TEndianness order) {
  TiffComposer tiff(order);
  const int exif = tiff.AddDirectory();
  const int interop = tiff.AddDirectory();
  const int gps = tiff.AddDirectory();
  const int ifd1 = tiff.AddDirectory();
  tiff.Ascii(0, 271, "Stampwise Camera");
  tiff.Ascii(0, 306, "2020:01:02 03:04:05");
  tiff.Pointer(0, 34665, exif);
  tiff.Pointer(0, 34853, gps);
  tiff.Link(0, ifd1);
  tiff.Ascii(exif, 36867, "2019:05:06 07:08:09");
  tiff.Ascii(exif, 36868, "2019:05:06 07:08:10");
  tiff.Ascii(exif, 37521, "25");
  tiff.Short(exif, 40962, 16);
  tiff.Short(exif, 40963, 16);
  tiff.Pointer(exif, 40965, interop);
  tiff.Ascii(interop, 1, "R98");
  tiff.Add(gps, {0, kTiffByte, 4, {2, 2, 0, 0}});
  tiff.Thumbnail(ifd1, MakeJpeg({}, 8, 8));
  return tiff;
}

}  // namespace stampwise::testing
