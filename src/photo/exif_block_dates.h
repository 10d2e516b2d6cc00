#pragma once
// The photo dates of an EXIF block inside a container other than JPEG (a TIFF or raw file, a
// HEIF item, a PNG or WebP chunk): read and assigned through the shared EXIF container, with
// the XMP mirror, and the assignment turned into byte spans at equal length.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "photo/byte_source.h"
#include "photo/exif_data.h"
#include "photo/patch_plan.h"
#include "photo/tiff_parser.h"
#include "photo/xmp_dates.h"

namespace stampwise {

struct TExifDates {
  TDateTimeTagValue DateTimeOriginal = TDateTimeTagValue::CreateMissingOrInvalid();
  TDateTimeTagValue DateTimeDigitized = TDateTimeTagValue::CreateMissingOrInvalid();
  TDateTimeTagValue DateTime = TDateTimeTagValue::CreateMissingOrInvalid();
};

// What a reader of a photo container finds.
struct TImageDates {
  bool HasExifBlock = false;
  TExifDates Exif;
  TXmpFacts Xmp;
};

// IFD0's XMP packet (tag 700): its bytes and where they lie, relative to the TIFF header.
struct TXmpTag {
  std::uint32_t Offset = 0;
  std::vector<std::uint8_t> Packet;
};

class TExifBlockDates final : public TCustomExifData {
 public:
  // The date and sub-second tags of IFD0 and of the EXIF sub-directory of the structure the
  // parser reads, no other value. A damaged directory is read as far as it goes, as for JPEG; a
  // bad header raises EInvalidTiffData.
  explicit TExifBlockDates(const TTiffParser& parser);

  [[nodiscard]] TExifDates Dates() const;
  // IFD0's XMP packet, also loaded into XMPPacket(); nullopt without one.
  [[nodiscard]] std::optional<TXmpTag> LoadXmpTag(const TTiffParser& parser);

  // Gives each present value the date, as the JPEG path does, and mirrors it into XMPPacket().
  // Raises EIllegalEditOfExifData when a value would not fit where it lies.
  void SetPresentDates(TDateTimeTagValue date);

  // The bytes the assignments changed, at offsets from the TIFF header.
  [[nodiscard]] TPatchPlan ChangedSpans() const;

 private:
  // The sections a date write changes, with the entries and tags as they were loaded.
  struct Loaded {
    TExifSectionKind kind;
    std::vector<TTiffTagInfo> entries;
    std::vector<TExifTag> tags;
  };

  TEndianness order_;
  std::optional<TTiffTagInfo> xmp_entry_;
  std::array<Loaded, 2> loaded_{Loaded{esGeneral, {}, {}}, Loaded{esDetails, {}, {}}};
};

// The in-place write of an EXIF block held in memory (tiff, its TIFF header first) and of a
// packet stored beside it: the block's spans at offsets from its TIFF header, and the packet's
// new text, as long as the old, when it changed.
struct TEmbeddedPlan {
  TPatchPlan ExifSpans;
  std::optional<std::vector<std::uint8_t>> Packet;
};
[[nodiscard]] TEmbeddedPlan PlanEmbeddedDates(std::span<const std::uint8_t> tiff,
                                              std::optional<std::span<const std::uint8_t>> packet,
                                              TDateTimeTagValue date);

// The spans sorted (overlapping ones raise EDamagedContainer), once the file read through them
// by read holds date in each value it held before and lacks the others, and its XMP packet still
// parses if it did: a patch that would change anything else of the file's structure raises
// EDamagedContainer instead. as_read is what read gave for file just before, when known.
[[nodiscard]] TPatchPlan CheckedImagePlan(const TByteSource& file, TPatchPlan spans,
                                          TDateTimeTagValue date,
                                          TImageDates (*read)(const TByteSource&),
                                          const std::optional<TImageDates>& as_read = std::nullopt);

// The reader's side of the same: what the block and the packet say.
[[nodiscard]] TImageDates ReadEmbeddedDates(std::optional<std::span<const std::uint8_t>> tiff,
                                            std::optional<std::span<const std::uint8_t>> packet,
                                            TXmpRead xmp = TXmpRead::Parse);

}  // namespace stampwise
