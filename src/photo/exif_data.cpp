/*
 * Loads the metadata of a JPEG, Photoshop or TIFF stream into one section per directory kind, with
 * the XMP packet, the IPTC bytes and the thumbnail beside them. LoadFromBytes clears the object,
 * finds the TIFF block and hands it to LoadTiff, which follows the pointers from IFD0 to the
 * sub-directories. The maker note is the exception: LoadTiff only keeps a copy of the bytes, and
 * the first call of Section(esMakerNote) parses them. Code in here that must not set that off uses
 * sections_ directly. Lost entries are remembered in exif_block_damaged_ and do not stop the load.
 */
#include "photo/exif_data.h"

#include <algorithm>
#include <cstring>

#include "photo/errors.h"
#include "photo/field_types.h"
#include "photo/jpeg_segments.h"
#include "photo/maker_note.h"
#include "photo/photoshop_resources.h"
#include "photo/tiff_parser.h"

namespace stampwise {
namespace {

// Directories after IFD1 are not read.
constexpr std::size_t kMainChainDirectories = 2;

// Load errors that mean entries were not read at all: the directory was not found, or its
// entries ran past the block. A malformed entry alone is kept as a placeholder.
constexpr TMetadataLoadErrors kEntriesLost = leBadOffset | leBadTagCount;

const TTiffTagInfo* FindEntry(const TFoundTiffDirectory& directory, std::uint16_t id) {
  for (const TTiffTagInfo& entry : directory.Entries) {
    if (entry.ID == id) return &entry;
  }
  return nullptr;
}

}  // namespace

// Each section is stored at the index of its kind, on which the lookups by kind rely, and is given
// a reference to this object.
TCustomExifData::TCustomExifData(bool extendable_sections) {
  for (int kind = 0; kind < kSectionCount; ++kind) {
    const auto section_kind = static_cast<TExifSectionKind>(kind);
    if (extendable_sections) {
      sections_[static_cast<std::size_t>(kind)] =
          std::make_unique<TExtendableExifSection>(section_kind, *this);
    } else {
      sections_[static_cast<std::size_t>(kind)] =
          std::make_unique<TExifSection>(section_kind, *this);
    }
  }
}

TCustomExifData::~TCustomExifData() = default;

// The returned reference stays the same over Clear() and a new load, which empty and refill the
// sections but do not replace them.
TExifSection& TCustomExifData::Section(TExifSectionKind kind) {
  if (kind == esMakerNote && !maker_note_loaded_) LoadMakerNote();
  return *sections_[static_cast<std::size_t>(kind)];
}

const TExifSection& TCustomExifData::Section(TExifSectionKind kind) const {
  // The maker note is loaded on demand here too, so the first const call for it changes the
  // object.
  return const_cast<TCustomExifData&>(*this).Section(kind);
}

// Reads sections_ directly, so a maker note still waiting is not parsed for this. The XMP packet
// and the IPTC bytes do not count.
bool TCustomExifData::Empty() const {
  for (int kind = 0; kind < kSectionCount; ++kind) {
    if (!sections_[static_cast<std::size_t>(kind)]->Empty()) return false;
  }
  return thumbnail_.empty() && thumbnail_strips_.empty();
}

const SourceBytes& TCustomExifData::MakerNoteBytes() const {
  (void)Section(esMakerNote);  // loads the maker note on first use
  return maker_note_bytes_;
}

void TCustomExifData::Clear() {
  for (auto& section : sections_) section->Clear();
  found_exif_ = found_xmp_ = false;
  xmp_segment_position_ = xmp_segment_size_ = 0;
  offset_base_ = 0;
  xmp_.Clear();
  thumbnail_.clear();
  thumbnail_strips_.clear();
  exif_block_damaged_ = false;
  iptc_.clear();
  tiff_source_.clear();
  tiff_base_ = 0;
  // True means that nothing waits to be parsed; LoadTiff sets it to false when it finds a maker
  // note.
  maker_note_loaded_ = true;
  maker_note_bytes_ = {};
  modified_ = false;
}

void TCustomExifData::ClearModified() {
  modified_ = false;
  for (auto& section : sections_) section->ClearModified();
}

// Returns false, with the object left empty, when the stream starts like none of the three kinds.
// True says only that the kind was recognised, not that any metadata was found.
bool TCustomExifData::LoadFromBytes(std::span<const std::uint8_t> stream) {
  Clear();
  bool recognised = false;
  if (HasJpegHeader(stream)) {
    recognised = true;
    TJPEGHeaderParser walk(stream, Markers({kMarkerAPP1}));
    while (const auto segment = walk.Next()) {
      // Only the first Exif block and the first XMP block count; later ones are passed over.
      if (!found_exif_ && IsExifBlock(*segment)) {
        found_exif_ = true;
        const std::size_t data_start = segment->End - segment->Data.size();
        const std::size_t tiff_start = ExifTiffStart(segment->Data);
        // Where the TIFF header lies in the whole stream, as offsets inside the block count from
        // there. Segment data at 6 with the header 6 bytes into it gives 12.
        offset_base_ = data_start + tiff_start;
        LoadTiff(segment->Data, tiff_start);
      } else if (!found_xmp_ && IsXMPBlock(*segment)) {
        found_xmp_ = true;
        // The FF right before the marker code, so that fill bytes in front do not count.
        xmp_segment_position_ = segment->End - segment->Data.size() - 4;
        xmp_segment_size_ = segment->Data.size();
        xmp_.SetRawText(XmpPacketOf(segment->Data));
      }
    }
  } else if (IsPhotoshopDocument(stream)) {
    recognised = true;
    LoadPhotoshop(stream);
  } else if (HasTiffHeader(stream)) {
    recognised = true;
    found_exif_ = true;
    LoadTiff(stream, 0);
  }
  // Filling the sections is not an edit by the caller, so the flags are reset after it.
  ClearModified();
  return recognised;
}

void TCustomExifData::LoadPhotoshop(std::span<const std::uint8_t> stream) {
  const PhotoshopMetadata metadata = FindPhotoshopMetadata(stream);
  if (!metadata.xmp.empty()) {
    found_xmp_ = true;
    xmp_.SetRawText(metadata.xmp);
  }
  if (!metadata.exif.empty()) {
    found_exif_ = true;
    // The Exif data is a view into stream, so the distance between the two pointers is its
    // position there.
    offset_base_ = static_cast<std::size_t>(metadata.exif.data() - stream.data());
    LoadTiff(metadata.exif, 0);
  }
}

// base is the position of the TIFF header in stream. The first directory of the chain is IFD0; the
// second, when there is one, describes the thumbnail.
void TCustomExifData::LoadTiff(std::span<const std::uint8_t> stream, std::size_t base) {
  const TTiffParser parser(stream, base);
  endianness_ = parser.Endianness();
  const std::vector<TFoundTiffDirectory> chain = parser.MainChain(kMainChainDirectories);
  if (chain.empty()) return;
  const TFoundTiffDirectory& ifd0 = chain.front();
  for (const TFoundTiffDirectory& directory : chain) {
    if (directory.LoadErrors & kEntriesLost) exif_block_damaged_ = true;
  }
  sections_[esGeneral]->Load(parser, ifd0);
  if (const TTiffTagInfo* iptc = FindEntry(ifd0, kTagIptc)) iptc_ = parser.ReadValue(*iptc);
  // A packet from an XMP segment or a Photoshop resource found earlier takes precedence over the
  // tag. found_xmp_ is not set here, so an XMP segment that follows the Exif block in a JPEG still
  // replaces the tag's packet.
  if (const TTiffTagInfo* xmp = FindEntry(ifd0, kTagXmp); xmp && !found_xmp_) {
    xmp_.SetRawText(parser.ReadValue(*xmp));
  }
  if (chain.size() > 1) {
    sections_[esThumbnail]->Load(parser, chain[1]);
    thumbnail_ = FindJpegThumbnail(parser, chain[1]);
    thumbnail_strips_ = FindThumbnailStrips(parser, chain[1]);
  }
  // Loads the sub-directory that a pointer tag of parent leads to and returns it, so that a
  // pointer inside it can be followed in turn. A missing tag is no damage and gives nullopt.
  const auto load_sub = [&](const TFoundTiffDirectory& parent, std::uint16_t pointer,
                            TExifSectionKind kind) -> std::optional<TFoundTiffDirectory> {
    const TTiffTagInfo* entry = FindEntry(parent, pointer);
    if (!entry) return std::nullopt;
    auto directory = parser.OpenSubDirectory(*entry);
    if (directory) {
      sections_[kind]->Load(parser, *directory);
      if (directory->LoadErrors & kEntriesLost) exif_block_damaged_ = true;
    } else if (IsSubDirectoryPointer(*entry)) {
      exif_block_damaged_ = true;  // refused as too damaged to trust
    }
    return directory;
  };
  // The interoperability pointer is looked up in the EXIF sub-directory, so it can be followed
  // only once that one is open.
  if (const auto details = load_sub(ifd0, kTagExifPointer, esDetails)) {
    load_sub(*details, kTagInteropPointer, esInterop);
  }
  load_sub(ifd0, kTagGpsPointer, esGPS);
  if (sections_[esDetails]->Find(kTagMakerNote)) {
    // The whole stream is copied because the caller's buffer may be gone by the time the maker
    // note is asked for.
    tiff_source_.assign(stream.begin(), stream.end());
    tiff_base_ = base;
    maker_note_loaded_ = false;
  }
}

void TCustomExifData::LoadMakerNote() {
  // Set before the work, so that a note that fails to parse is not tried again and a call of
  // Section(esMakerNote) on the way would not start over.
  maker_note_loaded_ = true;
  const TExifTag* note = sections_[esDetails]->Find(kTagMakerNote);
  if (!note || note->OriginalDataOffset == 0 || note->Data.empty()) return;
  try {
    const TTiffParser parser(tiff_source_, tiff_base_);
    const FoundMakerNote found =
        ReadMakerNoteDirectory(parser, note->OriginalDataOffset, note->Data);
    TExifSection& section = *sections_[esMakerNote];
    section.Load(found.parser, found.directory);
    const ByteRange extent = MakerNoteExtent(
        section, {note->OriginalDataOffset,
                  std::uint64_t{note->OriginalDataOffset} + note->OriginalDataSize});
    // A directory cut short by the end of the block has no next-directory offset there.
    const std::uint64_t block_end = tiff_source_.size() - tiff_base_;
    // Extents count from the TIFF header, hence tiff_base_ is added. With 1006 bytes and a base of
    // 6 the block ends at 1000, so an extent of 900 to 1004 is cut to the 100 bytes from 900 to
    // 999.
    const auto bytes =
        std::span(tiff_source_)
            .subspan(tiff_base_ + static_cast<std::size_t>(extent.start),
                     static_cast<std::size_t>(std::min(extent.end, block_end) - extent.start));
    maker_note_bytes_ = {static_cast<std::uint32_t>(extent.start), {bytes.begin(), bytes.end()}};
  } catch (const ExifError&) {
    // An unreadable maker note ends as an empty section without bytes and raises nothing, so the
    // other sections stay usable; what was loaded before the error is dropped.
    sections_[esMakerNote]->Clear();
    maker_note_bytes_ = {};
  }
  // Parsed or failed, the copy of the stream is no longer needed.
  tiff_source_.clear();
}

}  // namespace stampwise
