#pragma once
// The marker segments at the head of a JPEG stream, and the tests for EXIF and XMP blocks.
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace stampwise {

inline constexpr std::uint8_t kMarkerDQT = 0xDB;
inline constexpr std::uint8_t kMarkerSOS = 0xDA;
inline constexpr std::uint8_t kMarkerEOI = 0xD9;
inline constexpr std::uint8_t kMarkerAPP0 = 0xE0;
inline constexpr std::uint8_t kMarkerAPP1 = 0xE1;

// Most data bytes a segment's 16-bit length can announce.
inline constexpr std::size_t kMaxSegmentDataSize = 65533;

inline constexpr std::string_view kExifHeader{"Exif\0\0", 6};
inline constexpr std::string_view kXmpNamespaceId{"http://ns.adobe.com/xap/1.0/\0", 29};

using MarkerSet = std::bitset<256>;
MarkerSet Markers(std::initializer_list<std::uint8_t> codes);
MarkerSet StartOfFrameMarkers();

struct TFoundJPEGSegment {
  std::uint8_t MarkerNum = 0;
  std::size_t Offset = 0;  // position of the segment's FF byte
  std::span<const std::uint8_t> Data;
  std::size_t End = 0;  // position just after the segment
  [[nodiscard]] std::size_t TotalSize() const;
};

bool HasJpegHeader(std::span<const std::uint8_t> stream);

// Walks the segments after FF D8 and reports those whose markers are in the set.
class TJPEGHeaderParser {
 public:
  // Raises EInvalidJPEGHeader when the stream does not start with FF D8.
  TJPEGHeaderParser(std::span<const std::uint8_t> stream, MarkerSet markers);
  // The next reported segment; nullopt when the walk has ended.
  std::optional<TFoundJPEGSegment> Next();

 private:
  std::optional<TFoundJPEGSegment> ScanForEndOfImage();

  std::span<const std::uint8_t> stream_;
  MarkerSet markers_;
  std::size_t position_ = 2;
  std::uint8_t last_marker_ = 0;
  bool ended_ = false;
};

// How the segment walk of a stream ends, the image data left unread.
struct TSegmentChainEnd {
  bool ran_out = false;  // the stream ended where the walk needed more bytes
  // The walk passed an SOS segment or met EOI: the chain is whole, not cut off or broken.
  bool complete = false;
};
TSegmentChainEnd WalkSegmentChain(std::span<const std::uint8_t> stream);

bool IsExifBlock(const TFoundJPEGSegment& segment, bool require_app1 = true);
bool IsXMPBlock(const TFoundJPEGSegment& segment, bool require_app1 = true);
// The TIFF structure of an EXIF block, after its optional "Exif" header.
std::size_t ExifTiffStart(std::span<const std::uint8_t> data);
// The packet of an XMP block, after its optional namespace identifier.
std::span<const std::uint8_t> XmpPacketOf(std::span<const std::uint8_t> data);

}  // namespace stampwise
