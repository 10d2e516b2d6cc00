/*
 * Finds the Exif and XMP items of a HEIF or AVIF file, reads their dates and plans in-place
 * patches for new ones. ReadItems joins the item list from iinf with the locations from iloc,
 * FindItem picks the two metadata items, and ItemData gathers their bytes from the extents. For a
 * write, AddItemSpans goes the other way and maps offsets within an item back to file offsets. The
 * helpers report damage and unsupported layouts by throwing, and both public functions run them
 * inside GuardFormatStep.
 */
#include "photo/heif_metadata.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "photo/isobmff_boxes.h"
#include "photo/tiff_parser.h"

namespace stampwise {
namespace {

constexpr TFourCC kItemExif = FourCC("Exif");
constexpr TFourCC kItemMime = FourCC("mime");
constexpr std::string_view kXmpContentType = "application/rdf+xml";

// How iloc says where an item's bytes are.
enum class THeifConstruction : std::uint8_t { File = 0, Idat = 1, Item = 2 };

struct THeifExtent {
  std::uint64_t Offset = 0;  // in the file
  std::uint64_t Length = 0;
};

// Filled in two steps: iinf gives the ID, type and protection, then iloc gives the place.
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

constexpr TFourCC kBoxItemInfo = FourCC("iinf");
constexpr TFourCC kBoxItemInfoEntry = FourCC("infe");
constexpr TFourCC kBoxItemLocation = FourCC("iloc");
constexpr TFourCC kBoxItemData = FourCC("idat");
constexpr std::array kHeifBrands = {FourCC("mif1"), FourCC("msf1"), FourCC("mif2"), FourCC("heic"),
                                    FourCC("heix"), FourCC("heim"), FourCC("heis"), FourCC("hevc"),
                                    FourCC("hevx"), FourCC("avif"), FourCC("avis"), FourCC("avio")};
// The Exif item begins with the offset from its fifth byte to the TIFF header.
constexpr std::uint64_t kExifOffsetField = 4;
// Bounds the memory reserved for an item, whose length is a number taken from the file.
constexpr std::uint64_t kLargestItem = std::uint64_t{16} * 1024 * 1024;
// In iloc a length of 0 stands for everything up to the end of the idat box or file.
constexpr std::uint64_t kLengthToEnd = 0;

bool IsHeifBrand(TFourCC brand) {
  return std::find(kHeifBrands.begin(), kHeifBrands.end(), brand) != kHeifBrands.end();
}

// The file's top-level meta box; raises ENotThisFormat unless the file begins with a HEIF ftyp.
std::optional<TBox> FileMetaBox(const TByteSource& file) {
  const std::vector<TBox> top = ReadBoxes(file, 0, file.Size());
  if (top.empty() || top.front().Type != kBoxFileType) throw ENotThisFormat("No HEIF file type");
  const std::vector<std::uint8_t> brands = ReadPayload(file, top.front());
  TPayloadReader reader(brands);
  // The major brand comes first, then four bytes of minor version, then the compatible brands. One
  // known brand among them is enough, so a file with an unfamiliar major brand still passes if it
  // lists mif1.
  bool heif = IsHeifBrand(reader.U32());
  reader.Skip(4);
  while (reader.Left() >= 4) heif |= IsHeifBrand(reader.U32());
  if (!heif) throw ENotThisFormat("No HEIF file type");
  return FirstBox(top, kBoxMeta);
}

THeifItem ParseItemInfoEntry(std::span<const std::uint8_t> payload) {
  TPayloadReader reader(payload);
  const std::uint8_t version = reader.U8();
  reader.Skip(3);
  THeifItem item;
  // IDs are 16 bits wide before version 3 and 32 bits from then on. Reading the wrong width would
  // shift the fields after it.
  item.Id = version >= 3 ? reader.U32() : reader.U16();
  item.Protected = reader.U16() != 0;
  if (version < 2) {
    // The first versions know MIME items only.
    item.Type = kItemMime;
    (void)reader.Text();
    // The text skipped just before is the item's name.
    item.ContentType = reader.Text();
    item.ContentEncoding = reader.Text();
    return item;
  }
  item.Type = reader.U32();
  (void)reader.Text();
  // Only MIME items carry these two strings; for other types the rest of the entry is left unread.
  if (item.Type == kItemMime) {
    item.ContentType = reader.Text();
    item.ContentEncoding = reader.Text();
  }
  return item;
}

std::vector<THeifItem> ParseItemInfo(const TByteSource& file, const TBox& iinf) {
  const std::vector<std::uint8_t> head =
      ReadSourceBytes(file, iinf.PayloadOffset(), std::min<std::uint64_t>(iinf.PayloadSize(), 1));
  if (head.empty()) throw EDamagedContainer("The item information is cut short");
  // Version and flags take 4 bytes, the entry count 2 in version 0 and 4 in later ones, so the
  // entries begin at byte 6 or 8. The count itself is not used: the child boxes are walked
  // instead.
  const std::uint64_t skip = 4 + (head[0] == 0 ? 2 : 4);
  std::vector<THeifItem> items;
  for (const TBox& entry : ReadChildBoxes(file, iinf, skip)) {
    if (entry.Type != kBoxItemInfoEntry) continue;
    const std::vector<std::uint8_t> payload = ReadPayload(file, entry);
    if (!payload.empty() && payload[0] > 3) continue;  // a later version: not an item we know
    items.push_back(ParseItemInfoEntry(payload));
  }
  return items;
}

std::uint64_t Sum(std::uint64_t a, std::uint64_t b) {
  // Compared by subtraction, because the addition itself could wrap around and look small.
  if (a > std::numeric_limits<std::uint64_t>::max() - b) {
    throw EDamagedContainer("An item's offset overflows");
  }
  return a + b;
}

void ParseItemLocations(std::span<const std::uint8_t> payload, const std::optional<TBox>& idat,
                        std::uint64_t file_size, std::vector<THeifItem>& items) {
  TPayloadReader reader(payload);
  const std::uint8_t version = reader.U8();
  if (version > 2) throw EUnsupportedLayout("An item location box of an unknown version");
  reader.Skip(3);
  const std::uint8_t sizes = reader.U8();
  const std::uint8_t more_sizes = reader.U8();
  // Each half byte is a field width: 0x44 followed by 0x40 means offsets, lengths and base offsets
  // of 4 bytes and no extent index. In version 0 the last half byte is reserved and is ignored.
  const std::size_t offset_size = sizes >> 4;
  const std::size_t length_size = sizes & 0xF;
  const std::size_t base_offset_size = more_sizes >> 4;
  const std::size_t index_size = version >= 1 ? (more_sizes & 0xF) : 0;
  for (const std::size_t size : {offset_size, length_size, base_offset_size, index_size}) {
    // A width of 0 means the field is absent.
    if (size != 0 && size != 4 && size != 8) throw EDamagedContainer("An item location field size");
  }
  const std::uint32_t count = version < 2 ? reader.U16() : reader.U32();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t id = version < 2 ? reader.U16() : reader.U32();
    THeifItem located;
    if (version >= 1) {
      const std::uint16_t method = reader.U16() & 0xF;
      // Checked before the cast, so Construction holds only one of its three named values.
      if (method > 2) throw EDamagedContainer("An item's construction method is unknown");
      located.Construction = static_cast<THeifConstruction>(method);
    }
    // The data reference index: 0 means this very file.
    located.External = reader.U16() != 0;
    const std::uint64_t base = reader.Number(base_offset_size);
    const std::uint16_t extents = reader.U16();
    for (std::uint16_t e = 0; e < extents; ++e) {
      // The index is of use only for items made from other items, which ItemData refuses.
      reader.Skip(index_size);
      THeifExtent extent{Sum(base, reader.Number(offset_size)), reader.Number(length_size)};
      if (located.Construction == THeifConstruction::Idat) {
        if (!idat) throw EDamagedContainer("An item lies in an idat box that is not there");
        // Must precede the subtractions below, which would wrap for an offset beyond the box.
        if (extent.Offset > idat->PayloadSize()) throw EDamagedContainer("An item overruns idat");
        if (extent.Length == kLengthToEnd) extent.Length = idat->PayloadSize() - extent.Offset;
        if (extent.Length > idat->PayloadSize() - extent.Offset) {
          throw EDamagedContainer("An item overruns idat");
        }
        // Turns an offset within idat into a file offset. With a payload of 200 bytes at 1000, an
        // extent at 50 of length 0 becomes 150 bytes at 1050.
        extent.Offset += idat->PayloadOffset();
      } else if (located.Construction == THeifConstruction::File && extent.Length == kLengthToEnd &&
                 extent.Offset <= file_size) {
        // An offset past the end of the file does not get here and keeps its length of 0.
        extent.Length = file_size - extent.Offset;
      }
      located.Extents.push_back(extent);
    }
    for (THeifItem& item : items) {
      // The first location for an ID wins; a repeated one is ignored, as is one for an ID that
      // iinf does not list.
      if (item.Id != id || item.Located) continue;
      item.Located = true;
      item.Construction = located.Construction;
      item.External = located.External;
      item.Extents = located.Extents;
    }
  }
}

std::vector<THeifItem> ReadItems(const TByteSource& file) {
  const std::optional<TBox> meta = FileMetaBox(file);
  // A file without a meta box or item list simply has no metadata items; that is not an error.
  if (!meta) return {};
  // The meta box has 4 bytes of version and flags in front of its children.
  const std::vector<TBox> children = ReadChildBoxes(file, *meta, 4);
  const std::optional<TBox> iinf = FirstBox(children, kBoxItemInfo);
  if (!iinf) return {};
  std::vector<THeifItem> items = ParseItemInfo(file, *iinf);
  // Without iloc the items stay unlocated, which ItemData reports only if a metadata item is asked
  // for.
  if (const std::optional<TBox> iloc = FirstBox(children, kBoxItemLocation)) {
    ParseItemLocations(ReadPayload(file, *iloc), FirstBox(children, kBoxItemData), file.Size(),
                       items);
  }
  return items;
}

// Returns the first match as a pointer into items, or null. The vector must stay alive and
// unchanged while the pointer is in use.
const THeifItem* FindItem(const std::vector<THeifItem>& items, bool xmp) {
  for (const THeifItem& item : items) {
    if (!xmp && item.Type == kItemExif) return &item;
    if (xmp && item.Type == kItemMime && item.ContentType == kXmpContentType) return &item;
  }
  return nullptr;
}

// The item's bytes, its extents one after another.
std::vector<std::uint8_t> ItemData(const TByteSource& file, const THeifItem& item) {
  if (!item.Located) throw EDamagedContainer("An item has no location");
  if (item.Protected) throw EUnsupportedLayout("The metadata item is protected");
  if (item.External) throw EUnsupportedLayout("The metadata item lies in another file");
  if (item.Construction == THeifConstruction::Item) {
    throw EUnsupportedLayout("The metadata item is made from other items");
  }
  std::uint64_t total = 0;
  // Added up before any byte is read, so the size limit applies to the whole item and not to each
  // extent.
  for (const THeifExtent& extent : item.Extents) total = Sum(total, extent.Length);
  if (total > kLargestItem) throw EUnsupportedLayout("The metadata item is too large");
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(total));
  for (const THeifExtent& extent : item.Extents) {
    const std::vector<std::uint8_t> part = ReadSourceBytes(file, extent.Offset, extent.Length);
    data.insert(data.end(), part.begin(), part.end());
  }
  return data;
}

// Where the TIFF header lies in an Exif item's bytes.
std::uint64_t TiffStartOfExifItem(std::span<const std::uint8_t> data) {
  TPayloadReader reader(data);
  // The stored number counts from the end of its own 4 bytes: a value of 6 puts the TIFF header at
  // byte 10.
  const std::uint64_t start = Sum(kExifOffsetField, reader.U32());
  // The bound is tested first because subspan must not start beyond the data.
  if (start > data.size() || !HasTiffHeader(data.subspan(static_cast<std::size_t>(start)))) {
    throw EDamagedContainer("The Exif item holds no TIFF header where it says");
  }
  return start;
}

// The spans that put bytes at an offset of the item's data, split where its extents meet.
void AddItemSpans(const THeifItem& item, std::uint64_t at, const std::vector<std::uint8_t>& bytes,
                  TPatchPlan& plan) {
  // ItemData also reads items from idat, so an item whose dates can be read may still be refused
  // here.
  if (item.Construction != THeifConstruction::File) {
    throw EUnsupportedLayout("Only metadata items stored in the file itself are patched");
  }
  std::uint64_t item_offset = 0;
  std::uint64_t covered = 0;
  const std::uint64_t end = at + bytes.size();
  for (const THeifExtent& extent : item.Extents) {
    // These sums stay small: ItemData has already held the item's total length to the limit.
    const std::uint64_t extent_end = item_offset + extent.Length;
    const std::uint64_t from = std::max(at, item_offset);
    const std::uint64_t to = std::min(end, extent_end);
    // With extents of 100 and 50 bytes, 20 bytes at offset 90 give two spans: 10 bytes at the
    // first extent's offset plus 90, and 10 at the start of the second. Extents that the value
    // does not touch add nothing.
    if (from < to) {
      plan.push_back({extent.Offset + (from - item_offset),
                      {bytes.begin() + static_cast<std::ptrdiff_t>(from - at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(to - at)}});
      covered += to - from;
    }
    item_offset = extent_end;
  }
  // Fewer bytes covered than given means that the value reaches past the last extent.
  if (covered != bytes.size()) throw EDamagedContainer("A value runs past its item");
}

// The exif and xmp pointers lead into items. Moving the struct keeps them valid, but a copy would
// still point into the source's vector.
struct HeifMetadata {
  std::vector<THeifItem> items;
  const THeifItem* exif = nullptr;
  const THeifItem* xmp = nullptr;
  std::vector<std::uint8_t> exif_data;
  std::uint64_t tiff_start = 0;
  std::vector<std::uint8_t> xmp_data;
  bool xmp_encoded = false;  // compressed: found, but neither read nor written
};

HeifMetadata ReadMetadata(const TByteSource& file) {
  HeifMetadata metadata;
  metadata.items = ReadItems(file);
  // Looked up only once items is in its final place, since the results point into it.
  metadata.exif = FindItem(metadata.items, false);
  metadata.xmp = FindItem(metadata.items, true);
  if (metadata.exif) {
    metadata.exif_data = ItemData(file, *metadata.exif);
    metadata.tiff_start = TiffStartOfExifItem(metadata.exif_data);
  }
  metadata.xmp_encoded = metadata.xmp && !metadata.xmp->ContentEncoding.empty();
  // An encoded packet is not even fetched, so xmp_data stays empty and PacketOf returns nothing.
  if (metadata.xmp && !metadata.xmp_encoded) metadata.xmp_data = ItemData(file, *metadata.xmp);
  return metadata;
}

// A view into exif_data from the TIFF header on; the metadata must outlive it.
std::optional<std::span<const std::uint8_t>> TiffOf(const HeifMetadata& metadata) {
  if (!metadata.exif) return std::nullopt;
  return std::span(metadata.exif_data).subspan(static_cast<std::size_t>(metadata.tiff_start));
}

std::optional<std::span<const std::uint8_t>> PacketOf(const HeifMetadata& metadata) {
  if (!metadata.xmp || metadata.xmp_encoded) return std::nullopt;
  return std::span<const std::uint8_t>(metadata.xmp_data);
}

TImageDates ReadDates(const TByteSource& file, TXmpRead xmp) {
  const HeifMetadata metadata = ReadMetadata(file);
  TImageDates dates = ReadEmbeddedDates(TiffOf(metadata), PacketOf(metadata), xmp);
  // Reports an encoded packet as present although its dates were not read.
  dates.Xmp.Found |= metadata.xmp_encoded;
  return dates;
}

// The form that PlanHeifDates hands to CheckedImagePlan as its reader; it asks for the XMP to be
// parsed.
TImageDates ReadDates(const TByteSource& file) { return ReadDates(file, TXmpRead::Parse); }

}  // namespace

TFormatOutcome<TImageDates> ReadHeifDates(const TByteSource& file, TXmpRead xmp) {
  return GuardFormatStep([&] { return ReadDates(file, xmp); });
}

TPatchOutcome PlanHeifDates(const TByteSource& file, TDateTimeTagValue date,
                            const std::optional<TImageDates>& as_read) {
  return GuardFormatStep([&] {
    const HeifMetadata metadata = ReadMetadata(file);
    TPatchPlan spans;
    // Without an Exif item the plan is empty, even when an XMP item exists.
    if (!metadata.exif) return spans;
    const TEmbeddedPlan embedded = PlanEmbeddedDates(*TiffOf(metadata), PacketOf(metadata), date);
    // A compressed packet may hold the dates too; it cannot be kept in step in place.
    if (metadata.xmp_encoded && !embedded.ExifSpans.empty()) {
      // With no Exif spans nothing would get out of step, so an encoded packet alone does not stop
      // the plan.
      throw EUnsupportedLayout("The XMP item is encoded (" + metadata.xmp->ContentEncoding + ")");
    }
    for (const TPatchSpan& span : embedded.ExifSpans) {
      // Span offsets count from the TIFF header, so its place in the item is added: with the
      // header at 10, a span at 200 lies at byte 210 of the item.
      AddItemSpans(*metadata.exif, metadata.tiff_start + span.Offset, span.Bytes, spans);
    }
    // The new packet is laid over the old one from the item's first byte, and AddItemSpans raises
    // if it is longer than the item.
    if (embedded.Packet) AddItemSpans(*metadata.xmp, 0, *embedded.Packet, spans);
    return CheckedImagePlan(file, std::move(spans), date, ReadDates, as_read);
  });
}

}  // namespace stampwise
