/*
 * Reads the dates in the EXIF and XMP chunks of a PNG file and plans new ones at equal length.
 * ReadChunks lists the chunks, ReadMetadata loads the first of each kind with its CRC checked, and
 * TiffOf and PacketOf give views into the loaded data, so the PngMetadata must outlive them.
 * PlanPngDates turns spans within a chunk into file offsets and adds a new CRC for each changed
 * chunk. The inner functions throw, while the public readers and the planner go through
 * GuardFormatStep and return a failure instead.
 */
#include "photo/png_chunks.h"

#include <algorithm>
#include <optional>

#include "photo/byte_order.h"
#include "photo/jpeg_segments.h"

namespace stampwise {
namespace {

constexpr std::uint32_t kLargestChunk = 0x7FFFFFFF;
constexpr std::uint64_t kChunkFrame = 12;  // length, type and CRC
constexpr std::uint8_t kUncompressed = 0;

// Entry n holds the effect of byte n on the CRC, worked out bit by bit with the reflected CRC-32
// polynomial, so that UpdateCrc can take a whole byte per step.
std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Works on the raw register, without start value or final inversion, so calls can be chained over
// separate pieces; PngChunkCrc supplies both.
std::uint32_t UpdateCrc(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = CrcTable();
  for (const std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc;
}

std::vector<TPngChunk> ReadChunks(const TByteSource& file) {
  if (file.Size() < kPngSignature.size() ||
      !std::ranges::equal(ReadSourceBytes(file, 0, kPngSignature.size()), kPngSignature)) {
    throw ENotThisFormat("The file is no PNG image");
  }
  std::vector<TPngChunk> chunks;
  std::uint64_t at = kPngSignature.size();
  while (at < file.Size()) {
    if (file.Size() - at < kChunkFrame) throw EDamagedContainer("A PNG chunk is cut short");
    const std::vector<std::uint8_t> header = ReadSourceBytes(file, at, 8);
    TPngChunk chunk;
    chunk.Offset = at;
    chunk.Length = ReadU32(header, TEndianness::BigEndian);
    chunk.Type = ReadU32(std::span(header).subspan(4), TEndianness::BigEndian);
    // At least 12 bytes are known to remain here, so the subtraction cannot wrap.
    if (chunk.Length > kLargestChunk || file.Size() - at - kChunkFrame < chunk.Length) {
      throw EDamagedContainer("A PNG chunk runs past the end of the file");
    }
    chunks.push_back(chunk);
    if (chunk.Type == kPngEnd) break;
    // The frame plus the data: a chunk at 8 with 13 data bytes puts the next one at 33.
    at += kChunkFrame + chunk.Length;
  }
  return chunks;
}

struct LoadedChunk {
  TPngChunk chunk;
  std::vector<std::uint8_t> data;
};

// The chunk's data, its CRC checked: a chunk that does not match it is damaged and not patched.
LoadedChunk LoadChunk(const TByteSource& file, const TPngChunk& chunk) {
  // Tested before the data are read, so a huge announced length is refused without loading it.
  if (chunk.Length > 16 * 1024 * 1024) throw EUnsupportedLayout("A metadata chunk is too large");
  LoadedChunk loaded{chunk, ReadSourceBytes(file, chunk.DataOffset(), chunk.Length)};
  const std::uint32_t stored =
      ReadU32(ReadSourceBytes(file, chunk.CrcOffset(), 4), TEndianness::BigEndian);
  if (stored != PngChunkCrc(chunk.Type, loaded.data)) {
    throw EDamagedContainer("A PNG metadata chunk does not match its CRC");
  }
  return loaded;
}

// Whether a text chunk's keyword, with its zero byte, names XMP; read without the text.
bool HasXmpKeyword(const TByteSource& file, const TPngChunk& chunk) {
  // At least one byte must follow the keyword for its zero. XmpTextStart relies on this when it
  // subtracts at from the data size.
  if (chunk.Length <= kPngXmpKeyword.size()) return false;
  const std::vector<std::uint8_t> keyword =
      ReadSourceBytes(file, chunk.DataOffset(), kPngXmpKeyword.size() + 1);
  return keyword.back() == 0 &&
         std::equal(kPngXmpKeyword.begin(), kPngXmpKeyword.end(), keyword.begin());
}

// Where the text of an XMP iTXt chunk begins; compressed is set for a compressed text.
std::size_t XmpTextStart(std::span<const std::uint8_t> data, bool& compressed) {
  std::size_t at = kPngXmpKeyword.size() + 1;
  if (data.size() - at < 2) throw EDamagedContainer("An XMP text chunk is cut short");
  compressed = data[at] != kUncompressed;
  // Steps over the compression flag and method. If the two fields that follow are empty, the text
  // starts four bytes after the keyword's zero byte.
  at += 2;
  // The language tag and the translated keyword, each ended by a zero byte.
  for (int field = 0; field < 2; ++field) {
    const auto end = std::find(data.begin() + static_cast<std::ptrdiff_t>(at), data.end(), 0);
    if (end == data.end()) throw EDamagedContainer("An XMP text chunk is cut short");
    at = static_cast<std::size_t>(end - data.begin()) + 1;
  }
  return at;
}

struct PngMetadata {
  std::optional<LoadedChunk> exif;
  std::size_t tiff_start = 0;
  std::optional<LoadedChunk> xmp;
  std::size_t text_start = 0;
  bool xmp_compressed = false;
};

PngMetadata ReadMetadata(const TByteSource& file) {
  PngMetadata metadata;
  for (const TPngChunk& chunk : ReadChunks(file)) {
    // Only the first chunk of each kind counts; later ones are neither loaded nor checked against
    // their CRC.
    if (chunk.Type == kPngExif && !metadata.exif) {
      metadata.exif = LoadChunk(file, chunk);
      metadata.tiff_start = ExifTiffStart(metadata.exif->data);
    } else if (chunk.Type == kPngInternationalText && !metadata.xmp && HasXmpKeyword(file, chunk)) {
      metadata.xmp = LoadChunk(file, chunk);
      metadata.text_start = XmpTextStart(metadata.xmp->data, metadata.xmp_compressed);
    }
  }
  return metadata;
}

std::optional<std::span<const std::uint8_t>> TiffOf(const PngMetadata& metadata) {
  if (!metadata.exif) return std::nullopt;
  return std::span(metadata.exif->data).subspan(metadata.tiff_start);
}

std::optional<std::span<const std::uint8_t>> PacketOf(const PngMetadata& metadata) {
  if (!metadata.xmp || metadata.xmp_compressed) return std::nullopt;
  return std::span(metadata.xmp->data).subspan(metadata.text_start);
}

TImageDates ReadDates(const TByteSource& file, TXmpRead xmp) {
  const PngMetadata metadata = ReadMetadata(file);
  TImageDates dates = ReadEmbeddedDates(TiffOf(metadata), PacketOf(metadata), xmp);
  // PacketOf gives nothing for a compressed text, so no date is read from it, yet the XMP is still
  // reported as found.
  dates.Xmp.Found |= metadata.xmp_compressed;
  return dates;
}

TImageDates ReadDates(const TByteSource& file) { return ReadDates(file, TXmpRead::Parse); }

// The spans of a chunk whose data changed: the bytes that differ, and the new CRC.
void AddChunkSpans(const LoadedChunk& loaded, const TPatchPlan& data_spans, TPatchPlan& plan) {
  // The new CRC must cover the data as they will be after the patch, so the spans are applied to a
  // copy first.
  std::vector<std::uint8_t> data = loaded.data;
  if (!ApplyPatchPlan(data, data_spans)) throw EDamagedContainer("A value runs past its chunk");
  for (const TPatchSpan& span : data_spans) {
    plan.push_back({loaded.chunk.DataOffset() + span.Offset, span.Bytes});
  }
  std::vector<std::uint8_t> crc(4);
  PutU32(crc.data(), PngChunkCrc(loaded.chunk.Type, data), TEndianness::BigEndian);
  plan.push_back({loaded.chunk.CrcOffset(), crc});
}

}  // namespace

// The CRC covers the type and the data but not the length field.
std::uint32_t PngChunkCrc(TFourCC type, std::span<const std::uint8_t> data) {
  std::uint8_t type_bytes[4];
  PutU32(type_bytes, type, TEndianness::BigEndian);
  return UpdateCrc(UpdateCrc(0xFFFFFFFFu, type_bytes), data) ^ 0xFFFFFFFFu;
}

TFormatOutcome<std::vector<TPngChunk>> ReadPngChunks(const TByteSource& file) {
  return GuardFormatStep([&] { return ReadChunks(file); });
}

TFormatOutcome<TImageDates> ReadPngDates(const TByteSource& file, TXmpRead xmp) {
  return GuardFormatStep([&] { return ReadDates(file, xmp); });
}

TPatchOutcome PlanPngDates(const TByteSource& file, TDateTimeTagValue date,
                           const std::optional<TImageDates>& as_read) {
  return GuardFormatStep([&] {
    const PngMetadata metadata = ReadMetadata(file);
    TPatchPlan spans;
    if (!metadata.exif) return spans;
    const TEmbeddedPlan embedded = PlanEmbeddedDates(*TiffOf(metadata), PacketOf(metadata), date);
    // With no EXIF spans the plan stays empty even if the file has XMP. A compressed XMP text
    // therefore becomes a failure only when there are EXIF dates to change.
    if (embedded.ExifSpans.empty()) return spans;
    if (metadata.xmp_compressed) {
      throw EUnsupportedLayout("The XMP text is compressed: it cannot follow the dates in place");
    }
    TPatchPlan exif_spans = embedded.ExifSpans;
    // These offsets count from the TIFF header. Adding 6 for a leading Exif header, or 0 without
    // one, makes them count from the chunk's data, and AddChunkSpans then makes them absolute:
    // with data at 41, offset 20 becomes 26 and then 67.
    for (TPatchSpan& span : exif_spans) span.Offset += metadata.tiff_start;
    AddChunkSpans(*metadata.exif, SortedPlan(std::move(exif_spans)), spans);
    if (embedded.Packet) {
      AddChunkSpans(*metadata.xmp, {{metadata.text_start, *embedded.Packet}}, spans);
    }
    // The EXIF spans were added first even if the XMP chunk lies earlier in the file, so the spans
    // handed over here may not be in offset order.
    return CheckedImagePlan(file, std::move(spans), date, ReadDates, as_read);
  });
}

}  // namespace stampwise
