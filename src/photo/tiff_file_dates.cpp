#include "photo/tiff_file_dates.h"

#include <array>
#include <optional>

#include "photo/errors.h"
#include "photo/exif_tag.h"

namespace stampwise {
namespace {

constexpr std::array kFileMagics = {kTiffMagic, kOrfMagic, kOrfOldMagic, kRw2Magic};

// The header's number, or nullopt when the file does not begin with "II" or "MM" and one.
std::optional<std::uint16_t> HeaderMagic(const TByteSource& file) {
  if (file.Size() < 4) return std::nullopt;
  const std::vector<std::uint8_t> head = ReadSourceBytes(file, 0, 4);
  TEndianness order;
  if (head[0] == 'I' && head[1] == 'I') {
    order = TEndianness::SmallEndian;
  } else if (head[0] == 'M' && head[1] == 'M') {
    order = TEndianness::BigEndian;
  } else {
    return std::nullopt;
  }
  const std::uint16_t magic = ReadU16(std::span(head).subspan(2), order);
  for (const std::uint16_t known : kFileMagics) {
    if (magic == known) return magic;
  }
  if (magic == kBigTiffMagic) return magic;
  return std::nullopt;
}

TTiffParser OpenTiffFile(const TByteSource& file) {
  const auto magic = HeaderMagic(file);
  if (!magic) throw ENotThisFormat("The file is no TIFF file");
  // Its offsets are 64-bit: another structure, never seen in photo files.
  if (*magic == kBigTiffMagic) throw EUnsupportedLayout("BigTIFF files are not supported");
  return TTiffParser(file, 0, *magic);
}

constexpr std::uint16_t kTagTileOffsets = 324;
constexpr std::uint16_t kTagTileByteCounts = 325;
// Directories of the main chain looked at for their image data: raw files have two or three.
constexpr std::size_t kMaxImageDirectories = 16;

// The strips and tiles of the main chain's directories must lie inside the file, and no patch
// may touch them: a file cut short, or a date whose bytes the image data claims, is damaged.
void CheckImageData(const TTiffParser& parser, std::uint64_t file_size, const TPatchPlan& plan) {
  const auto numbers = [&](const TFoundTiffDirectory& directory, std::uint16_t id) {
    for (const TTiffTagInfo& entry : directory.Entries) {
      if (entry.ID == id) return ReadTiffNumbers(parser, entry);
    }
    return std::vector<std::uint64_t>();
  };
  const std::pair<std::uint16_t, std::uint16_t> kinds[] = {{kTagStripOffsets, kTagStripByteCounts},
                                                           {kTagTileOffsets, kTagTileByteCounts}};
  for (const TFoundTiffDirectory& directory : parser.MainChain(kMaxImageDirectories)) {
    for (const auto& [offsets_id, counts_id] : kinds) {
      const std::vector<std::uint64_t> offsets = numbers(directory, offsets_id);
      const std::vector<std::uint64_t> counts = numbers(directory, counts_id);
      for (std::size_t i = 0; i < offsets.size() && i < counts.size(); ++i) {
        if (offsets[i] > file_size || counts[i] > file_size - offsets[i]) {
          throw EDamagedContainer("The image data runs past the end of the file");
        }
        for (const TPatchSpan& span : plan) {
          if (span.Offset < offsets[i] + counts[i] &&
              offsets[i] < span.Offset + span.Bytes.size()) {
            throw EDamagedContainer("A date lies in the image data");
          }
        }
      }
    }
  }
}

TImageDates ReadDates(const TByteSource& file, TXmpRead xmp) {
  const TTiffParser parser = OpenTiffFile(file);
  TExifBlockDates block(parser);
  TImageDates dates;
  dates.HasExifBlock = true;
  dates.Exif = block.Dates();
  if (const auto tag = block.LoadXmpTag(parser)) dates.Xmp = XmpFactsOf(tag->Packet, xmp);
  return dates;
}

TImageDates ReadDates(const TByteSource& file) { return ReadDates(file, TXmpRead::Parse); }

}  // namespace

TFormatOutcome<TImageDates> ReadTiffFileDates(const TByteSource& file, TXmpRead xmp) {
  return GuardFormatStep([&] { return ReadDates(file, xmp); });
}

TPatchOutcome PlanTiffFileDates(const TByteSource& file, TDateTimeTagValue date,
                                const std::optional<TImageDates>& as_read) {
  return GuardFormatStep([&] {
    const TTiffParser parser = OpenTiffFile(file);
    TExifBlockDates block(parser);
    const auto xmp = block.LoadXmpTag(parser);
    block.SetPresentDates(date);
    TPatchPlan spans = block.ChangedSpans();
    if (xmp && block.XMPPacket().Changed()) {
      spans.push_back({xmp->Offset, PacketTextForRoom(block.XMPPacket(), xmp->Packet.size())});
    }
    TPatchPlan plan = CheckedImagePlan(file, std::move(spans), date, ReadDates, as_read);
    CheckImageData(parser, file.Size(), plan);
    return plan;
  });
}

}  // namespace stampwise
