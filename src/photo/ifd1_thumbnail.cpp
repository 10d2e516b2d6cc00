/*
 * Both functions follow the entries of one TIFF directory to thumbnail bytes in the parser's
 * stream and return copies of them. FindJpegThumbnail follows a single offset and tolerates an
 * unusable length, while FindThumbnailStrips pairs a list of offsets with a list of byte counts
 * and gives up the whole set at the first pair that does not fit. Offsets count from the parser's
 * base, and a failed check gives an empty result.
 */
#include "photo/ifd1_thumbnail.h"

#include "photo/exif_tag.h"
#include "photo/field_types.h"
#include "photo/jpeg_segments.h"

namespace stampwise {
namespace {

bool IsThumbnailPointerType(std::uint16_t type) {
  return type == kTiffShort || type == kTiffLong || type == kTiffIfd;
}

// With duplicate ids the first entry in directory order wins. The pointer leads into
// directory.Entries and is valid only as long as that is.
const TTiffTagInfo* FirstEntry(const TFoundTiffDirectory& directory, std::uint16_t id) {
  for (const TTiffTagInfo& entry : directory.Entries) {
    if (entry.ID == id) return &entry;
  }
  return nullptr;
}

}  // namespace

std::vector<std::uint8_t> FindJpegThumbnail(const TTiffParser& parser,
                                            const TFoundTiffDirectory& ifd1) {
  const TTiffTagInfo* offset_entry = FirstEntry(ifd1, kTagThumbnailOffset);
  const TTiffTagInfo* length_entry = FirstEntry(ifd1, kTagThumbnailLength);
  if (!offset_entry || offset_entry->ElementCount != 1 ||
      !IsThumbnailPointerType(offset_entry->DataType)) {
    return {};
  }
  // The value's bytes are decoded in machine order, and their number tells SHORT from the 4-byte
  // types. Other sizes read as 0, which as a length means it is ignored.
  const auto read_cardinal = [&](const TTiffTagInfo& entry) -> std::uint64_t {
    const std::vector<std::uint8_t> value = parser.ReadValue(entry);
    if (value.size() == 2) return ReadU16(value, MachineOrder());
    if (value.size() == 4) return ReadU32(value, MachineOrder());
    return 0;
  };
  const std::span<const std::uint8_t> stream = parser.Stream();
  const std::uint64_t start = parser.Base() + read_cardinal(*offset_entry);
  if (start >= stream.size()) return {};
  // Without a usable length the thumbnail runs to the end of the stream. With 1000 bytes and start
  // 600, size is 400; a length of 300 shortens it, while 0 or 500 leaves 400.
  std::uint64_t size = stream.size() - start;
  if (length_entry && length_entry->ElementCount == 1 &&
      IsThumbnailPointerType(length_entry->DataType)) {
    const std::uint64_t length = read_cardinal(*length_entry);
    if (length > 0 && length < size) size = length;
  }
  const auto data = stream.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(size));
  if (!HasJpegHeader(data)) return {};
  return {data.begin(), data.end()};
}

TiffStrips FindThumbnailStrips(const TTiffParser& parser, const TFoundTiffDirectory& ifd1) {
  const TTiffTagInfo* offsets_entry = FirstEntry(ifd1, kTagStripOffsets);
  const TTiffTagInfo* counts_entry = FirstEntry(ifd1, kTagStripByteCounts);
  const auto is_number_list = [](const TTiffTagInfo* entry) {
    return entry && entry->IsWellFormed() && entry->ElementCount > 0 &&
           (entry->DataType == kTiffShort || entry->DataType == kTiffLong);
  };
  if (!is_number_list(offsets_entry) || !is_number_list(counts_entry) ||
      offsets_entry->ElementCount != counts_entry->ElementCount) {
    return {};
  }
  const std::vector<std::uint64_t> offsets = ReadTiffNumbers(parser, *offsets_entry);
  const std::vector<std::uint64_t> counts = ReadTiffNumbers(parser, *counts_entry);
  const std::span<const std::uint8_t> stream = parser.Stream();
  TiffStrips strips;
  strips.reserve(offsets.size());
  // Strips that share bytes would be stored once each; more bytes than the stream holds are no
  // thumbnail of it.
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    const std::uint64_t start = parser.Base() + offsets[i];
    total += counts[i];
    // start is tested first so that the subtraction cannot wrap. In a stream of 1000 bytes a strip
    // at 900 may hold 100 bytes but not 101.
    if (start > stream.size() || stream.size() - start < counts[i] || total > stream.size()) {
      return {};
    }
    const auto strip =
        stream.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(counts[i]));
    strips.emplace_back(strip.begin(), strip.end());
  }
  return strips;
}

}  // namespace stampwise
