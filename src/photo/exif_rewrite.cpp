/*
 * Builds a complete TIFF structure from a container and appends it to a stream. SaveToStream first
 * settles which tags exist, with zeros for offsets not yet known, and measures each directory once
 * its tags are complete. It then assigns offsets, fills in the real pointers and only after that
 * writes bytes. The order matters: a tag added after its directory was measured would overrun the
 * room set aside. The maker note is the fixed point of the layout, because offsets inside it can
 * depend on its position, so the directories are placed around it.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/field_types.h"
#include "photo/thumbnail.h"

namespace stampwise {
namespace {

// The maker note section is not listed, since its bytes travel as the value of the maker note tag.
constexpr std::array kWriteOrder = {esGeneral, esDetails, esInterop, esGPS, esThumbnail};
constexpr std::uint16_t kJpegCompression = 6;
constexpr std::uint32_t kFirstDirectoryOffset = 8;

// TIFF 6.0 asks for directories and values to begin on a word boundary.
constexpr std::uint64_t WordAligned(std::uint64_t offset) { return offset + (offset & 1); }

// A block holds the directory, then its large values, then image data. Three tags make a directory
// of 2 + 3 * 12 + 4 = 42 bytes: the count, the entries and the link to the next directory.
struct DirectoryLayout {
  bool written = false;
  std::uint32_t directory_size = 0;
  std::uint64_t value_size = 0;  // the values larger than 4 bytes, each padded to a word
  std::uint64_t image_size = 0;  // IFD1's thumbnail and strips after them
  std::uint32_t offset = 0;
  [[nodiscard]] std::uint64_t Size() const { return directory_size + value_size + image_size; }
  [[nodiscard]] std::uint64_t ImageAt() const { return offset + directory_size + value_size; }
};

// The maker note stays where it was, with the bytes its entries point to around it.
struct MakerNotePlacement {
  bool keeps_place = false;
  const TExifTag* tag = nullptr;  // the first maker note tag; a second one goes with the values
  std::uint32_t offset = 0;       // of the note's value
  std::uint32_t size = 0;
  std::uint64_t kept_start = 0;
  std::span<const std::uint8_t> kept;  // empty when the value is all that is kept
  [[nodiscard]] std::uint64_t Start() const { return kept.empty() ? offset : kept_start; }
  [[nodiscard]] std::uint64_t End() const {
    return std::max<std::uint64_t>(std::uint64_t{offset} + size, kept_start + kept.size());
  }
};

// Besides the type, the first two bytes must repeat the tag's own ID, which keeps other data
// stored under this ID from being dropped.
bool IsPaddingTag(const TExifTag& tag, TEndianness order) {
  return tag.ID == kTagPadding && tag.DataType == kTiffUndefined && tag.ElementCount > 1 &&
         tag.Data.size() >= 2 && ReadU16(tag.Data, order) == kTagPadding;
}

MakerNotePlacement PlaceMakerNote(TExifData& data) {
  TExtendableExifSection& details = data.Section(esDetails);
  MakerNotePlacement note;
  const TExifTag* maker_note = details.Find(kTagMakerNote);
  // A value of up to 4 bytes lives in its entry, and one without an original offset has no place
  // to keep, so both are written like ordinary values.
  if (!maker_note || maker_note->DataSize() <= 4 || maker_note->OriginalDataOffset == 0) {
    return note;
  }
  note.keeps_place = true;
  note.offset = maker_note->OriginalDataOffset;
  note.size = static_cast<std::uint32_t>(maker_note->DataSize());
  const SourceBytes& source = data.MakerNoteBytes();
  // Bytes kept around a note that was changed since loading would no longer match it.
  const bool keeps_source = !source.bytes.empty() &&
                            maker_note->DataSize() == maker_note->OriginalDataSize &&
                            source.start <= note.offset;
  const std::uint32_t before_note = keeps_source ? note.offset - source.start : 0;
  if (const TExifTag* schema = details.Find(kTagOffsetSchema);
      schema && schema->DataType == kTiffSLong && schema->ElementCount == 1 &&
      schema->Data.size() == 4) {
    std::int32_t shift;
    std::memcpy(&shift, schema->Data.data(), 4);
    // The tag tells how far the note was moved from where its offsets were right, so subtracting
    // takes it back: 5,000 with a shift of 200 gives 4,800, and the tag becomes 0. A result that
    // is not positive, or would end past 32 bits, leaves both alone.
    const std::int64_t moved = std::int64_t{note.offset} - shift;
    if (moved > 0 && moved <= UINT32_MAX - note.size) {
      note.offset = static_cast<std::uint32_t>(moved);
      details.SetValue(kTagOffsetSchema, kTiffSLong, 1, std::vector<std::uint8_t>(4, 0));
    }
  }
  // The kept bytes move along with the note. If they began at 4,000 and the note at 5,000,
  // before_note is 1,000, and a note taken back to 4,800 puts kept_start at 3,800. Where they
  // would reach into the 8-byte header, only the note's value is kept.
  if (keeps_source && note.offset >= std::uint64_t{before_note} + kFirstDirectoryOffset) {
    note.kept_start = note.offset - before_note;
    note.kept = source.bytes;
  }
  return note;
}

// Gives tag 273 the offsets of strips laid out from first on, keeping its type, SHORT or LONG.
void SetStripOffsets(TExtendableExifSection& ifd1, const TiffStrips& strips, std::uint64_t first) {
  // SaveToStream calls this twice: with 0, so that the tag is there to be measured, then with the
  // real start. Type and count stay the same in between, and so does the size.
  const TExifTag* existing = ifd1.Find(kTagStripOffsets);
  const bool as_short = existing && existing->DataType == kTiffShort;
  std::vector<std::uint8_t> data;
  std::uint64_t at = first;
  for (const std::vector<std::uint8_t>& strip : strips) {
    if (as_short && at > UINT16_MAX) throw ESegmentTooLarge("The Exif block is too large");
    const std::size_t end = data.size();
    if (as_short) {
      const auto value = static_cast<std::uint16_t>(at);
      data.resize(end + 2);
      std::memcpy(data.data() + end, &value, 2);
    } else {
      const auto value = static_cast<std::uint32_t>(at);
      data.resize(end + 4);
      std::memcpy(data.data() + end, &value, 4);
    }
    // Strips of 101 and 50 bytes from 1,000 on get the offsets 1,000 and 1,102. The last loop of
    // SaveToStream must step in the same way.
    at = WordAligned(at + strip.size());
  }
  ifd1.SetValue(kTagStripOffsets, as_short ? kTiffShort : kTiffLong,
                static_cast<std::int32_t>(strips.size()), std::move(data));
}

std::uint64_t ImageSize(const std::vector<std::uint8_t>& thumbnail, const TiffStrips& strips) {
  std::uint64_t size = WordAligned(thumbnail.size());
  for (const std::vector<std::uint8_t>& strip : strips) size += WordAligned(strip.size());
  return size;
}

}  // namespace

// Changes the container too: padding tags are removed, pointer and thumbnail tags are set or
// dropped, and the offset schema may be zeroed. Offsets count from the first appended byte,
// whatever the stream already held.
void TExifData::SaveToStream(std::vector<std::uint8_t>& stream) {
  const TEndianness order = Endianness();
  if (RemovePaddingTagsOnSave) {
    for (const TExifSectionKind kind : kWriteOrder) {
      TExifSection& section = Section(kind);
      const auto& tags = section.Tags();
      const auto padding = std::find_if(tags.begin(), tags.end(), [order](const TExifTag& tag) {
        return IsPaddingTag(tag, order);
      });
      if (padding != tags.end()) section.Remove(padding->ID);
    }
  }

  TExifSection& details = Section(esDetails);
  MakerNotePlacement note = PlaceMakerNote(*this);

  std::vector<std::uint8_t> thumbnail;
  if (!Thumbnail().empty()) thumbnail = PrepareThumbnail(Thumbnail());
  const TiffStrips& strips = ThumbnailStrips();

  std::array<DirectoryLayout, kSectionCount> layout{};
  // The kept note adds nothing to value_size, since it lies at its own offset outside the block.
  const auto size_section = [&](TExifSectionKind kind, bool always) {
    const TExifSection& section = Section(kind);
    DirectoryLayout& entry = layout[kind];
    entry.written = always || !section.Empty();
    if (!entry.written) return;
    entry.directory_size = static_cast<std::uint32_t>(2 + 12 * section.Tags().size() + 4);
    for (const TExifTag& tag : section.Tags()) {
      if (tag.DataSize() > 4 && &tag != note.tag) {
        entry.value_size += WordAligned(static_cast<std::uint64_t>(tag.DataSize()));
      }
    }
  };
  // The pointer enters its parent as 0 before the parent is measured, and goes if its target is
  // not written. An interop section thereby makes the EXIF sub-directory non-empty, so that it is
  // written as well.
  const auto point = [&](TExifSectionKind parent, std::uint16_t pointer, TExifSectionKind target) {
    if (layout[target].written) {
      Section(parent).SetCardinal(pointer, 0, false);
    } else {
      Section(parent).Remove(pointer);
    }
  };
  size_section(esInterop, false);
  size_section(esGPS, false);
  point(esDetails, kTagInteropPointer, esInterop);
  // No tag is added to the EXIF sub-directory from here on, so the pointer stays valid.
  if (note.keeps_place) note.tag = details.Find(kTagMakerNote);
  size_section(esDetails, false);
  // IFD1 is written only when there is image data; otherwise its tags are left out and IFD0 links
  // to nothing.
  if (!thumbnail.empty() || !strips.empty()) {
    TExtendableExifSection& ifd1 = Section(esThumbnail);
    if (!thumbnail.empty()) {
      // Strips keep the compression tag that describes them.
      if (strips.empty()) {
        std::vector<std::uint8_t> compression(2);
        std::memcpy(compression.data(), &kJpegCompression, 2);
        ifd1.SetValue(kTagCompression, kTiffShort, 1, std::move(compression));
      }
      ifd1.SetCardinal(kTagThumbnailLength, static_cast<std::uint32_t>(thumbnail.size()), false);
      ifd1.SetCardinal(kTagThumbnailOffset, 0, false);
    } else {
      // A JPEG pointer that found no JPEG points at nothing.
      ifd1.Remove(kTagThumbnailOffset);
      ifd1.Remove(kTagThumbnailLength);
    }
    if (!strips.empty()) SetStripOffsets(ifd1, strips, 0);
    size_section(esThumbnail, true);
    layout[esThumbnail].image_size = ImageSize(thumbnail, strips);
  }
  point(esGeneral, kTagExifPointer, esDetails);
  point(esGeneral, kTagGpsPointer, esGPS);
  // IFD0 is measured last because it holds pointers to the others, and is written even when empty
  // because the header must point at a directory.
  size_section(esGeneral, true);

  std::uint64_t cursor = kFirstDirectoryOffset;
  for (const TExifSectionKind kind : kWriteOrder) {
    DirectoryLayout& entry = layout[kind];
    if (!entry.written) continue;
    std::uint64_t start = WordAligned(cursor);
    // A block is not split: if it would run into the note's range, it goes behind it whole. With a
    // note from 1,000 to 3,001, a block of 500 bytes due at 800 would end at 1,300, so it starts
    // at 3,002.
    if (note.keeps_place && start + entry.Size() > note.Start() && start < note.End()) {
      start = WordAligned(note.End());
    }
    // This also keeps the later 32-bit sums of offset and directory size from wrapping.
    if (start + entry.Size() > UINT32_MAX) throw ESegmentTooLarge("The Exif block is too large");
    entry.offset = static_cast<std::uint32_t>(start);
    cursor = start + entry.Size();
  }
  if (layout[esDetails].written)
    Section(esGeneral).SetCardinal(kTagExifPointer, layout[esDetails].offset, false);
  if (layout[esGPS].written)
    Section(esGeneral).SetCardinal(kTagGpsPointer, layout[esGPS].offset, false);
  if (layout[esInterop].written)
    details.SetCardinal(kTagInteropPointer, layout[esInterop].offset, false);
  const std::uint64_t thumbnail_at = layout[esThumbnail].ImageAt();
  const std::uint64_t strips_at = thumbnail_at + WordAligned(thumbnail.size());
  if (!thumbnail.empty()) {
    Section(esThumbnail)
        .SetCardinal(kTagThumbnailOffset, static_cast<std::uint32_t>(thumbnail_at), false);
  }
  if (!strips.empty()) SetStripOffsets(Section(esThumbnail), strips, strips_at);

  // All directories may fit ahead of the note, and then the note's end decides the size.
  const std::uint64_t total = std::max<std::uint64_t>(cursor, note.keeps_place ? note.End() : 0);
  std::vector<std::uint8_t> tiff(static_cast<std::size_t>(total), 0);
  tiff[0] = tiff[1] = order == TEndianness::SmallEndian ? 'I' : 'M';
  PutU16(&tiff[2], 42, order);
  PutU32(&tiff[4], layout[esGeneral].offset, order);
  const auto put = [&tiff](std::uint64_t at, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), tiff.begin() + static_cast<std::ptrdiff_t>(at));
  };
  // Goes in before the entries, so that the note's current value, put later, replaces the old
  // bytes inside the kept range.
  put(note.kept_start, note.kept);

  for (const TExifSectionKind kind : kWriteOrder) {
    const DirectoryLayout& entry = layout[kind];
    if (!entry.written) continue;
    const TExifSection& section = Section(kind);
    std::size_t at = entry.offset;
    std::size_t value_at = entry.offset + entry.directory_size;
    PutU16(&tiff[at], static_cast<std::uint16_t>(section.Tags().size()), order);
    at += 2;
    for (const TExifTag& tag : section.Tags()) {
      PutU16(&tiff[at], tag.ID, order);
      PutU16(&tiff[at + 2], tag.DataType, order);
      PutU32(&tiff[at + 4], static_cast<std::uint32_t>(tag.ElementCount), order);
      const std::vector<std::uint8_t> value = tag.ValueInOrder(order);
      // Matched by address, as when measuring; another test could put a value where no room was
      // set aside.
      if (&tag == note.tag) {
        PutU32(&tiff[at + 8], note.offset, order);
        put(note.offset, value);
      } else if (value.size() > 4) {
        PutU32(&tiff[at + 8], static_cast<std::uint32_t>(value_at), order);
        put(value_at, value);
        value_at += WordAligned(value.size());
      } else {
        put(at + 8, value);
      }
      at += 12;
    }
    // Only IFD0 links on, to IFD1. The sub-directories are reached through pointer tags, and their
    // links are 0.
    const bool links_thumbnail = kind == esGeneral && layout[esThumbnail].written;
    PutU32(&tiff[at], links_thumbnail ? layout[esThumbnail].offset : 0, order);
  }
  put(thumbnail_at, thumbnail);
  std::uint64_t strip_at = strips_at;
  for (const std::vector<std::uint8_t>& strip : strips) {
    put(strip_at, strip);
    strip_at = WordAligned(strip_at + strip.size());
  }
  stream.insert(stream.end(), tiff.begin(), tiff.end());
}

}  // namespace stampwise
