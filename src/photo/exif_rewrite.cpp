#include <algorithm>
#include <array>
#include <cstring>

#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/field_types.h"
#include "photo/thumbnail.h"

namespace stampwise {
namespace {

constexpr std::array kWriteOrder = {esGeneral, esDetails, esInterop, esGPS, esThumbnail};

struct DirectoryLayout {
  bool written = false;
  std::uint32_t directory_size = 0;
  std::uint32_t value_size = 0;
  std::uint32_t offset = 0;
};

struct MakerNotePlacement {
  bool keeps_place = false;
  const TExifTag* tag = nullptr;  // the first maker note tag; a second one goes with the values
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t End() const { return offset + size; }
};

bool IsPaddingTag(const TExifTag& tag, TEndianness order) {
  return tag.ID == kTagPadding && tag.DataType == kTiffUndefined && tag.ElementCount > 1 &&
         tag.Data.size() >= 2 && ReadU16(tag.Data, order) == kTagPadding;
}

}  // namespace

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
  MakerNotePlacement note;
  if (const TExifTag* maker_note = details.Find(kTagMakerNote);
      maker_note && maker_note->DataSize() > 4 && maker_note->OriginalDataOffset != 0) {
    note.keeps_place = true;
    note.offset = maker_note->OriginalDataOffset;
    note.size = static_cast<std::uint32_t>(maker_note->DataSize());
    if (const TExifTag* schema = details.Find(kTagOffsetSchema);
        schema && schema->DataType == kTiffSLong && schema->ElementCount == 1 &&
        schema->Data.size() == 4) {
      std::int32_t shift;
      std::memcpy(&shift, schema->Data.data(), 4);
      const std::int64_t moved = std::int64_t{note.offset} - shift;
      if (moved > 0 && moved <= UINT32_MAX - note.size) {
        note.offset = static_cast<std::uint32_t>(moved);
        details.SetValue(kTagOffsetSchema, kTiffSLong, 1, std::vector<std::uint8_t>(4, 0));
      }
    }
  }

  std::vector<std::uint8_t> thumbnail;
  if (!Thumbnail().empty()) thumbnail = PrepareThumbnail(Thumbnail());

  std::array<DirectoryLayout, kSectionCount> layout{};
  const auto size_section = [&](TExifSectionKind kind, bool always) {
    const TExifSection& section = Section(kind);
    DirectoryLayout& entry = layout[kind];
    entry.written = always || !section.Empty();
    if (!entry.written) return;
    entry.directory_size = static_cast<std::uint32_t>(2 + 12 * section.Tags().size() + 4);
    for (const TExifTag& tag : section.Tags()) {
      if (tag.DataSize() > 4 && &tag != note.tag) {
        entry.value_size += static_cast<std::uint32_t>(tag.DataSize());
      }
    }
  };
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
  if (!thumbnail.empty()) {
    TExifSection& ifd1 = Section(esThumbnail);
    const std::uint16_t jpeg_compression = 6;
    std::vector<std::uint8_t> compression(2);
    std::memcpy(compression.data(), &jpeg_compression, 2);
    ifd1.SetValue(kTagCompression, kTiffShort, 1, std::move(compression));
    ifd1.SetCardinal(kTagThumbnailLength, static_cast<std::uint32_t>(thumbnail.size()), false);
    ifd1.SetCardinal(kTagThumbnailOffset, 0, false);
    size_section(esThumbnail, true);
    layout[esThumbnail].value_size += static_cast<std::uint32_t>(thumbnail.size());
  }
  point(esGeneral, kTagExifPointer, esDetails);
  point(esGeneral, kTagGpsPointer, esGPS);
  size_section(esGeneral, true);

  std::uint64_t cursor = 8;
  for (const TExifSectionKind kind : kWriteOrder) {
    DirectoryLayout& entry = layout[kind];
    if (!entry.written) continue;
    std::uint64_t start = cursor;
    const std::uint64_t end = start + entry.directory_size + entry.value_size;
    if (note.keeps_place && end > note.offset && start < note.End()) start = note.End();
    if (start + entry.directory_size + entry.value_size > UINT32_MAX) {
      throw ESegmentTooLarge("The Exif block is too large");
    }
    entry.offset = static_cast<std::uint32_t>(start);
    cursor = start + entry.directory_size + entry.value_size;
  }
  if (layout[esDetails].written)
    Section(esGeneral).SetCardinal(kTagExifPointer, layout[esDetails].offset, false);
  if (layout[esGPS].written)
    Section(esGeneral).SetCardinal(kTagGpsPointer, layout[esGPS].offset, false);
  if (layout[esInterop].written)
    details.SetCardinal(kTagInteropPointer, layout[esInterop].offset, false);
  if (!thumbnail.empty()) {
    const DirectoryLayout& ifd1 = layout[esThumbnail];
    const auto thumbnail_at = static_cast<std::uint32_t>(ifd1.offset + ifd1.directory_size +
                                                         ifd1.value_size - thumbnail.size());
    Section(esThumbnail).SetCardinal(kTagThumbnailOffset, thumbnail_at, false);
  }

  const std::uint64_t total = std::max<std::uint64_t>(cursor, note.keeps_place ? note.End() : 0);
  std::vector<std::uint8_t> tiff(static_cast<std::size_t>(total), 0);
  tiff[0] = tiff[1] = order == TEndianness::SmallEndian ? 'I' : 'M';
  PutU16(&tiff[2], 42, order);
  PutU32(&tiff[4], layout[esGeneral].offset, order);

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
      if (&tag == note.tag) {
        PutU32(&tiff[at + 8], note.offset, order);
        std::copy(value.begin(), value.end(), tiff.begin() + note.offset);
      } else if (value.size() > 4) {
        PutU32(&tiff[at + 8], static_cast<std::uint32_t>(value_at), order);
        std::copy(value.begin(), value.end(), tiff.begin() + static_cast<std::ptrdiff_t>(value_at));
        value_at += value.size();
      } else {
        std::copy(value.begin(), value.end(), tiff.begin() + static_cast<std::ptrdiff_t>(at + 8));
      }
      at += 12;
    }
    const bool links_thumbnail = kind == esGeneral && layout[esThumbnail].written;
    PutU32(&tiff[at], links_thumbnail ? layout[esThumbnail].offset : 0, order);
    if (kind == esThumbnail) {
      std::copy(thumbnail.begin(), thumbnail.end(),
                tiff.begin() + static_cast<std::ptrdiff_t>(value_at));
    }
  }
  stream.insert(stream.end(), tiff.begin(), tiff.end());
}

}  // namespace stampwise
