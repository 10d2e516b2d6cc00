#include "photo/tiff_file_dates.h"

#include <array>
#include <optional>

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

TImageDates ReadDates(const TByteSource& file) {
  const TTiffParser parser = OpenTiffFile(file);
  TExifBlockDates block(parser);
  TImageDates dates;
  dates.HasExifBlock = true;
  dates.Exif = block.Dates();
  if (const auto xmp = block.LoadXmpTag(parser)) dates.Xmp = XmpFactsOf(xmp->Packet);
  return dates;
}

}  // namespace

TFormatOutcome<TImageDates> ReadTiffFileDates(const TByteSource& file) {
  return GuardFormatStep([&] { return ReadDates(file); });
}

TPatchOutcome PlanTiffFileDates(const TByteSource& file, TDateTimeTagValue date) {
  return GuardFormatStep([&] {
    const TTiffParser parser = OpenTiffFile(file);
    TExifBlockDates block(parser);
    const auto xmp = block.LoadXmpTag(parser);
    block.SetPresentDates(date);
    TPatchPlan spans = block.ChangedSpans();
    if (xmp && block.XMPPacket().Changed()) {
      spans.push_back({xmp->Offset, PacketTextForRoom(block.XMPPacket(), xmp->Packet.size())});
    }
    return CheckedImagePlan(file, std::move(spans), date, ReadDates);
  });
}

}  // namespace stampwise
