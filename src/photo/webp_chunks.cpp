/*
 * Finds the first EXIF and the first XMP chunk of a WebP file, reads the dates in them and plans
 * the byte changes for new ones. ReadChunks checks the RIFF structure and lists chunk positions,
 * ReadMetadata loads the two payloads, and both the reading and the planning path start from that
 * result. Planning works on offsets inside the TIFF block, which are then shifted to file offsets,
 * and the finished plan goes through CheckedImagePlan.
 */
#include "photo/webp_chunks.h"

#include <optional>

#include "photo/byte_order.h"
#include "photo/jpeg_segments.h"

namespace stampwise {
namespace {

struct TWebpChunk {
  TFourCC Type = 0;
  std::uint64_t Offset = 0;  // of its type
  std::uint32_t Size = 0;    // of its payload, without the pad byte
  [[nodiscard]] std::uint64_t PayloadOffset() const { return Offset + 8; }
};

constexpr std::uint64_t kRiffHeaderSize = 12;  // "RIFF", size, "WEBP"
constexpr std::uint64_t kChunkHeaderSize = 8;
// Payload compares against this before it reads, so a damaged or huge size field cannot cause a
// large allocation.
constexpr std::uint32_t kLargestMetadataChunk = 16 * 1024 * 1024;

std::vector<TWebpChunk> ReadChunks(const TByteSource& file) {
  if (file.Size() < kRiffHeaderSize) throw ENotThisFormat("The file is no WebP image");
  const std::vector<std::uint8_t> header = ReadSourceBytes(file, 0, kRiffHeaderSize);
  const std::span<const std::uint8_t> fields(header);
  if (ReadU32(fields, TEndianness::BigEndian) != kRiffHeader ||
      ReadU32(fields.subspan(8), TEndianness::BigEndian) != kWebpForm) {
    throw ENotThisFormat("The file is no WebP image");
  }
  // The RIFF size counts from the form type on.
  const std::uint64_t end = 8 + std::uint64_t{ReadU32(fields.subspan(4), TEndianness::SmallEndian)};
  if (end > file.Size() || end < kRiffHeaderSize) {
    throw EDamagedContainer("The RIFF size does not fit the file");
  }
  std::vector<TWebpChunk> chunks;
  for (std::uint64_t at = kRiffHeaderSize; at < end;) {
    if (end - at < kChunkHeaderSize) throw EDamagedContainer("A WebP chunk is cut short");
    const std::vector<std::uint8_t> chunk_header = ReadSourceBytes(file, at, kChunkHeaderSize);
    TWebpChunk chunk;
    chunk.Offset = at;
    chunk.Type = ReadU32(chunk_header, TEndianness::BigEndian);
    chunk.Size = ReadU32(std::span(chunk_header).subspan(4), TEndianness::SmallEndian);
    const std::uint64_t padded = chunk.Size + (chunk.Size & 1);
    // Only the payload itself has to fit. A last chunk of odd size whose pad byte is absent is
    // accepted, and the min below then stops exactly at end.
    if (end - at - kChunkHeaderSize < chunk.Size) {
      throw EDamagedContainer("A WebP chunk runs past the end of the file");
    }
    chunks.push_back(chunk);
    // Chunks start at even distances: a payload of 5 bytes is padded to 6, so the next chunk
    // begins 14 bytes after this one.
    at += kChunkHeaderSize + std::min(padded, end - at - kChunkHeaderSize);
  }
  return chunks;
}

struct WebpMetadata {
  std::optional<TWebpChunk> exif;
  std::vector<std::uint8_t> exif_payload;
  std::size_t tiff_start = 0;
  std::optional<TWebpChunk> xmp;
  std::vector<std::uint8_t> packet;
};

std::vector<std::uint8_t> Payload(const TByteSource& file, const TWebpChunk& chunk) {
  if (chunk.Size > kLargestMetadataChunk) throw EUnsupportedLayout("A metadata chunk is too large");
  return ReadSourceBytes(file, chunk.PayloadOffset(), chunk.Size);
}

WebpMetadata ReadMetadata(const TByteSource& file) {
  WebpMetadata metadata;
  const std::vector<TWebpChunk> chunks = ReadChunks(file);
  // Only the extended format carries metadata.
  if (chunks.empty() || chunks.front().Type != kWebpExtended) return metadata;
  for (const TWebpChunk& chunk : chunks) {
    // The first chunk of each kind wins; later duplicates are neither loaded nor patched.
    if (chunk.Type == kWebpExif && !metadata.exif) {
      metadata.exif = chunk;
      metadata.exif_payload = Payload(file, chunk);
      metadata.tiff_start = ExifTiffStart(metadata.exif_payload);
    } else if (chunk.Type == kWebpXmp && !metadata.xmp) {
      metadata.xmp = chunk;
      metadata.packet = Payload(file, chunk);
    }
  }
  return metadata;
}

// The span points into metadata.exif_payload, so metadata must outlive it. The same holds for
// PacketOf.
std::optional<std::span<const std::uint8_t>> TiffOf(const WebpMetadata& metadata) {
  if (!metadata.exif) return std::nullopt;
  return std::span(metadata.exif_payload).subspan(metadata.tiff_start);
}

std::optional<std::span<const std::uint8_t>> PacketOf(const WebpMetadata& metadata) {
  if (!metadata.xmp) return std::nullopt;
  return std::span<const std::uint8_t>(metadata.packet);
}

TImageDates ReadDates(const TByteSource& file, TXmpRead xmp) {
  const WebpMetadata metadata = ReadMetadata(file);
  return ReadEmbeddedDates(TiffOf(metadata), PacketOf(metadata), xmp);
}

// The form without a TXmpRead is the reader handed to CheckedImagePlan, and it parses the packet
// in full.
TImageDates ReadDates(const TByteSource& file) { return ReadDates(file, TXmpRead::Parse); }

}  // namespace

TFormatOutcome<TImageDates> ReadWebpDates(const TByteSource& file, TXmpRead xmp) {
  return GuardFormatStep([&] { return ReadDates(file, xmp); });
}

TPatchOutcome PlanWebpDates(const TByteSource& file, TDateTimeTagValue date,
                            const std::optional<TImageDates>& as_read) {
  return GuardFormatStep([&] {
    const WebpMetadata metadata = ReadMetadata(file);
    TPatchPlan spans;
    // Without an EXIF chunk the plan stays empty, even when the file has an XMP packet.
    if (!metadata.exif) return spans;
    const TEmbeddedPlan embedded = PlanEmbeddedDates(*TiffOf(metadata), PacketOf(metadata), date);
    // For a chunk at 30 the payload starts at 38; with a tiff_start of 6, a span at offset 20 in
    // the TIFF block lies at 64 in the file.
    const std::uint64_t tiff_offset = metadata.exif->PayloadOffset() + metadata.tiff_start;
    for (const TPatchSpan& span : embedded.ExifSpans) {
      spans.push_back({tiff_offset + span.Offset, span.Bytes});
    }
    if (embedded.Packet) spans.push_back({metadata.xmp->PayloadOffset(), *embedded.Packet});
    return CheckedImagePlan(file, std::move(spans), date, ReadDates, as_read);
  });
}

}  // namespace stampwise
