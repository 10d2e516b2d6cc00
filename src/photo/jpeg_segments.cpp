/*
 * Splits a JPEG stream into its marker segments and recognises those that carry EXIF or XMP.
 * TJPEGHeaderParser hands out the segments whose markers were asked for, one per call of Next, and
 * keeps its place in position_ between calls. WalkSegmentChain makes a similar walk without
 * throwing and reports only how it ended. Segment data are views into the caller's stream, so the
 * stream must outlive both the parser and the segments.
 */
#include "photo/jpeg_segments.h"

#include <algorithm>
#include <cstring>

#include "photo/errors.h"

namespace stampwise {
namespace {

// Markers with no length field after them; treating one as a normal segment would take the bytes
// that follow for a length.
bool StandsAlone(std::uint8_t marker) {
  return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9);
}

bool StartsWith(std::span<const std::uint8_t> data, std::string_view prefix) {
  return data.size() >= prefix.size() &&
         std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

bool IsTiffSignature(std::span<const std::uint8_t> data) {
  if (data.size() < 4) return false;
  const bool order = (data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M');
  const bool magic = (data[2] == 0x2A && data[3] == 0) || (data[2] == 0 && data[3] == 0x2A);
  return order && magic;
}

}  // namespace

MarkerSet Markers(std::initializer_list<std::uint8_t> codes) {
  MarkerSet set;
  for (const std::uint8_t code : codes) set.set(code);
  return set;
}

MarkerSet StartOfFrameMarkers() { return Markers({0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7}); }

// Two marker bytes plus, where there is a length field, its two bytes: 10 data bytes give 14.
// Extra FF fill bytes before the marker are not counted, so this can be less than End - Offset.
std::size_t TFoundJPEGSegment::TotalSize() const {
  return StandsAlone(MarkerNum) ? 2 : Data.size() + 4;
}

bool HasJpegHeader(std::span<const std::uint8_t> stream) {
  return stream.size() >= 2 && stream[0] == 0xFF && stream[1] == 0xD8;
}

TJPEGHeaderParser::TJPEGHeaderParser(std::span<const std::uint8_t> stream, MarkerSet markers)
    : stream_(stream), markers_(markers) {
  if (!HasJpegHeader(stream)) throw EInvalidJPEGHeader(kMsgJpegHeaderNotValid);
}

std::optional<TFoundJPEGSegment> TJPEGHeaderParser::Next() {
  while (!ended_) {
    if (position_ >= stream_.size() || stream_[position_] != 0xFF) return ScanForEndOfImage();
    const std::size_t offset = position_;
    while (position_ < stream_.size() && stream_[position_] == 0xFF) ++position_;
    if (position_ >= stream_.size()) throw EReadError(kMsgStreamReadError);
    TFoundJPEGSegment segment;
    segment.MarkerNum = stream_[position_++];
    segment.Offset = offset;
    last_marker_ = segment.MarkerNum;
    if (!StandsAlone(segment.MarkerNum)) {
      if (position_ + 2 > stream_.size()) throw EReadError(kMsgStreamReadError);
      // The big-endian length counts its own two bytes: 00 10 is 16, so 14 data bytes follow. A
      // value below 2 would make data_size wrap.
      const std::size_t length = (std::size_t{stream_[position_]} << 8) | stream_[position_ + 1];
      if (length < 2) throw EReadError(kMsgStreamReadError);
      const std::size_t data_start = position_ + 2;
      const std::size_t data_size = length - 2;
      const bool reported = markers_.test(segment.MarkerNum);
      // Only a reported segment has to be whole. One that was not asked for may run past the end;
      // position_ is then clamped to the end and the next pass stops the walk.
      if (reported && data_start + data_size > stream_.size()) {
        throw EReadError(kMsgStreamReadError);
      }
      position_ = std::min(data_start + data_size, stream_.size());
      if (reported) segment.Data = stream_.subspan(data_start, data_size);
    }
    segment.End = position_;
    if (segment.MarkerNum == kMarkerEOI) ended_ = true;
    if (markers_.test(segment.MarkerNum)) return segment;
  }
  return std::nullopt;
}

std::optional<TFoundJPEGSegment> TJPEGHeaderParser::ScanForEndOfImage() {
  ended_ = true;
  // EOI is searched for only when the walk stopped after an SOS segment, where compressed image
  // data begin and there are no more lengths to follow.
  if (!markers_.test(kMarkerEOI) || last_marker_ != kMarkerSOS) return std::nullopt;
  const std::uint8_t eoi[] = {0xFF, kMarkerEOI};
  const auto rest = stream_.subspan(std::min(position_, stream_.size()));
  // Inside compressed image data a byte FF is followed by 00, so the first FF D9 is a marker and
  // not data.
  const auto found = std::search(rest.begin(), rest.end(), std::begin(eoi), std::end(eoi));
  if (found == rest.end()) return std::nullopt;
  TFoundJPEGSegment segment;
  segment.MarkerNum = kMarkerEOI;
  segment.Offset = position_ + static_cast<std::size_t>(found - rest.begin());
  segment.End = segment.Offset + 2;
  position_ = segment.End;
  return segment;
}

TSegmentChainEnd WalkSegmentChain(std::span<const std::uint8_t> stream) {
  TSegmentChainEnd end;
  if (!HasJpegHeader(stream)) return end;
  std::size_t position = 2;
  for (;;) {
    if (position >= stream.size()) {
      end.ran_out = true;
      return end;
    }
    if (stream[position] != 0xFF) return end;
    while (position < stream.size() && stream[position] == 0xFF) ++position;
    if (position + 1 > stream.size()) {
      end.ran_out = true;
      return end;
    }
    const std::uint8_t marker = stream[position++];
    if (marker == kMarkerEOI) {
      end.complete = true;
      return end;
    }
    if (StandsAlone(marker)) continue;
    if (position + 2 > stream.size()) {
      end.ran_out = true;
      return end;
    }
    const std::size_t length = (std::size_t{stream[position]} << 8) | stream[position + 1];
    if (length < 2) return end;
    // position stands on the length field, which length includes, so this lands just after the
    // segment.
    position += length;
    if (position > stream.size()) {
      end.ran_out = true;
      return end;
    }
    // The walk goes on, and the first image byte other than FF ends it with complete still true.
    // If the stream stops right after this segment, ran_out is set as well.
    if (marker == kMarkerSOS) end.complete = true;
  }
}

std::size_t ExifTiffStart(std::span<const std::uint8_t> data) {
  return StartsWith(data, kExifHeader) ? kExifHeader.size() : 0;
}

std::span<const std::uint8_t> XmpPacketOf(std::span<const std::uint8_t> data) {
  return StartsWith(data, kXmpNamespaceId) ? data.subspan(kXmpNamespaceId.size()) : data;
}

bool IsExifBlock(const TFoundJPEGSegment& segment, bool require_app1) {
  if (require_app1 && segment.MarkerNum != kMarkerAPP1) return false;
  if (segment.Data.size() <= 7) return false;
  return IsTiffSignature(segment.Data.subspan(ExifTiffStart(segment.Data)));
}

bool IsXMPBlock(const TFoundJPEGSegment& segment, bool require_app1) {
  if (require_app1 && segment.MarkerNum != kMarkerAPP1) return false;
  if (segment.Data.size() <= 19) return false;
  return StartsWith(XmpPacketOf(segment.Data), "<?xpacket ");
}

}  // namespace stampwise
