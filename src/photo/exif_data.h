#pragma once
// The EXIF containers: the loading container TExifData and the in-place TExifDataPatcher.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "photo/byte_order.h"
#include "photo/date_time_tag_value.h"
#include "photo/exif_section.h"
#include "photo/ifd1_thumbnail.h"
#include "photo/jpeg_segments.h"
#include "photo/xmp_packet.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace stampwise {

// Bytes of the source and where they began, relative to the TIFF header.
struct SourceBytes {
  std::uint32_t start = 0;
  std::vector<std::uint8_t> bytes;
};

class TCustomExifData {
 public:
  virtual ~TCustomExifData();
  TCustomExifData(const TCustomExifData&) = delete;
  TCustomExifData& operator=(const TCustomExifData&) = delete;

  TExifSection& Section(TExifSectionKind kind);
  [[nodiscard]] const TExifSection& Section(TExifSectionKind kind) const;

  [[nodiscard]] TEndianness Endianness() const { return endianness_; }
  [[nodiscard]] std::uint64_t OffsetBase() const { return offset_base_; }
  [[nodiscard]] bool Modified() const { return modified_; }
  void SetModified() { modified_ = true; }
  [[nodiscard]] bool FoundExifBlock() const { return found_exif_; }
  [[nodiscard]] bool FoundXMPBlock() const { return found_xmp_; }
  [[nodiscard]] std::size_t XMPSegmentPosition() const { return xmp_segment_position_; }
  [[nodiscard]] std::size_t XMPSegmentSize() const { return xmp_segment_size_; }
  TXMPPacket& XMPPacket() { return xmp_; }
  [[nodiscard]] const TXMPPacket& XMPPacket() const { return xmp_; }
  // IFD1's thumbnail: JPEG data, or the strips of a TIFF-style one, kept as they are.
  [[nodiscard]] const std::vector<std::uint8_t>& Thumbnail() const { return thumbnail_; }
  [[nodiscard]] const TiffStrips& ThumbnailStrips() const { return thumbnail_strips_; }
  // The bytes a maker note and the values of its entries take, from the lowest to the highest:
  // entries may point past the note's declared end. Empty without a readable maker note.
  [[nodiscard]] const SourceBytes& MakerNoteBytes() const;
  // The raw IPTC block that IFD0 carried, if any.
  [[nodiscard]] const std::vector<std::uint8_t>& IPTC() const { return iptc_; }
  // No tag in any section and no thumbnail of either kind.
  [[nodiscard]] bool Empty() const;
  // The Exif block had a directory that could not be read whole (not found, entries past the
  // block's end, a sub-directory too damaged to open): a rewrite would lose what was not read.
  [[nodiscard]] bool ExifBlockDamaged() const { return exif_block_damaged_; }

  bool EnforceASCII = true;
  bool AlwaysWritePreciseTimes = false;
  TXMPWritePolicy XMPWritePolicy = xwUpdateIfExists;

  [[nodiscard]] TDateTimeTagValue DateTime() const;
  [[nodiscard]] TDateTimeTagValue DateTimeOriginal() const;
  [[nodiscard]] TDateTimeTagValue DateTimeDigitized() const;
  void SetDateTime(TDateTimeTagValue value);
  void SetDateTimeOriginal(TDateTimeTagValue value);
  void SetDateTimeDigitized(TDateTimeTagValue value);

  void Clear();

 protected:
  explicit TCustomExifData(bool extendable_sections);
  // Loads the metadata of a JPEG, TIFF or Photoshop stream; false for any other content.
  bool LoadFromBytes(std::span<const std::uint8_t> stream);
  void ClearModified();
  [[nodiscard]] bool MakerNoteLoaded() const { return maker_note_loaded_; }

 private:
  void LoadTiff(std::span<const std::uint8_t> stream, std::size_t base);
  void LoadPhotoshop(std::span<const std::uint8_t> stream);
  void LoadMakerNote();
  void WriteDate(TExifSectionKind section, std::uint16_t main_id, std::uint16_t sub_second_id,
                 const XmpSchema& schema, std::string_view property, TDateTimeTagValue value);
  [[nodiscard]] TDateTimeTagValue ReadDate(TExifSectionKind section, std::uint16_t main_id,
                                           std::uint16_t sub_second_id) const;

  std::array<std::unique_ptr<TExifSection>, kSectionCount> sections_;
  TEndianness endianness_ = TEndianness::SmallEndian;
  std::uint64_t offset_base_ = 0;
  bool modified_ = false;
  bool found_exif_ = false;
  bool found_xmp_ = false;
  std::size_t xmp_segment_position_ = 0;
  std::size_t xmp_segment_size_ = 0;
  TXMPPacket xmp_;
  std::vector<std::uint8_t> thumbnail_;
  TiffStrips thumbnail_strips_;
  bool exif_block_damaged_ = false;
  std::vector<std::uint8_t> iptc_;
  // The TIFF structure as loaded, for the maker note that is parsed on first use.
  std::vector<std::uint8_t> tiff_source_;
  std::size_t tiff_base_ = 0;
  bool maker_note_loaded_ = true;
  SourceBytes maker_note_bytes_;
};

class TExifData final : public TCustomExifData {
 public:
  TExifData();

  // Raises EFileError when the file cannot be read (a path's last component is never a link).
  bool LoadFromGraphic(const std::u16string& file_name);
  bool LoadFromGraphic(const platform::File& file);
  bool LoadFromStream(std::span<const std::uint8_t> stream) { return LoadFromBytes(stream); }

  // Rebuilds the file with a new EXIF block; the file on disk is always the old or the new one.
  void SaveToGraphic(const std::u16string& file_name);
  void SaveToGraphic(platform::File& file);
  // The whole new contents of a file that held source.
  std::vector<std::uint8_t> RewriteGraphic(std::span<const std::uint8_t> source);
  // Appends the container as a complete TIFF structure.
  void SaveToStream(std::vector<std::uint8_t>& stream);

  TExtendableExifSection& Section(TExifSectionKind kind) {
    return static_cast<TExtendableExifSection&>(TCustomExifData::Section(kind));
  }
  [[nodiscard]] const TExtendableExifSection& Section(TExifSectionKind kind) const {
    return static_cast<const TExtendableExifSection&>(TCustomExifData::Section(kind));
  }

  bool RemovePaddingTagsOnSave = true;

 private:
  void RefreshImageSize(std::span<const std::uint8_t> jpeg);
  std::vector<std::uint8_t> ReassembleJpeg(std::span<const std::uint8_t> source);
};

// The file's contents with the patch applied, and the span of bytes it changed.
class PatchImage;

// What TExifDataPatcher::UpdateFile would write: new bytes from offset, to the end of the file
// when it grows to new_length (the packet grew, and what follows it moves).
struct TPlannedUpdate {
  std::uint64_t offset = 0;
  std::vector<std::uint8_t> bytes;
  std::optional<std::uint64_t> new_length;
};

class TExifDataPatcher final : public TCustomExifData {
 public:
  // Raises when the file cannot be read or is not a JPEG file.
  explicit TExifDataPatcher(const std::u16string& file_name);
  // The patcher reads and writes through file, which must outlive it.
  explicit TExifDataPatcher(platform::File& file);
  ~TExifDataPatcher() override;

  void OpenFile(const std::u16string& file_name);
  void OpenFile(platform::File& file);
  void CloseFile(bool save_changes);
  void UpdateFile();
  // The write UpdateFile would make, planned and not made; nullopt when it would write nothing.
  // Raises as UpdateFile does.
  [[nodiscard]] std::optional<TPlannedUpdate> PlanUpdate();
  [[nodiscard]] const std::u16string& FileName() const { return file_name_; }
  [[nodiscard]] TEndianness OriginalEndianness() const { return original_endianness_; }

  [[nodiscard]] platform::FileTime FileDateTime() const;
  void SetFileDateTime(platform::FileTime value);
  bool PreserveFileDate = false;

 private:
  // Closes the file without saving.
  void Forget() noexcept;
  void PatchSections(PatchImage& image);
  // Writes a changed packet over its segment; true when a larger one needs the whole file
  // rebuilt, which it then puts into rebuilt.
  bool PatchXmpSegment(PatchImage& image, std::vector<std::uint8_t>& rebuilt);

  void Load(platform::File& file, const std::u16string& file_name);

  std::u16string file_name_;
  std::optional<platform::File> owned_file_;  // opened from a path
  platform::File* file_ = nullptr;
  // The file's head up to its image data, or all of it once a larger packet moved the data.
  std::vector<std::uint8_t> contents_;
  bool whole_ = false;
  TSegmentChainEnd chain_;
  TEndianness original_endianness_ = TEndianness::SmallEndian;
};

}  // namespace stampwise
