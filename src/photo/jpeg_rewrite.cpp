/*
 * Loading reads the head of a photo, while saving reads the whole file, builds the new contents in
 * memory and writes the change through the same open handle. RewriteGraphic accepts JPEG data with
 * a complete segment chain and an undamaged Exif block, updates the stored image size and hands
 * over to ReassembleJpeg. That puts APP0 and newly built Exif and XMP segments at the front and
 * copies the remaining bytes unchanged. A refusal comes before the write, so the file then stays
 * as it was.
 */
#include <limits>
#include <string>
#include <utility>

#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/file_head.h"
#include "photo/jpeg_segments.h"
#include "photo/photoshop_resources.h"
#include "photo/tiff_parser.h"

namespace stampwise {
namespace {

void AppendSegment(std::vector<std::uint8_t>& out, std::string_view header,
                   std::span<const std::uint8_t> body) {
  const std::size_t data_size = header.size() + body.size();
  // Checked before the first insert, so out is unchanged when this throws.
  if (data_size > kMaxSegmentDataSize) {
    throw ESegmentTooLarge("The metadata does not fit into a JPEG segment (" +
                           std::to_string(data_size) + " bytes, at most " +
                           std::to_string(kMaxSegmentDataSize) + ")");
  }
  // The length field counts its own two bytes but not the marker: 300 data bytes give 302, written
  // as 01 2E.
  const std::size_t length = data_size + 2;
  out.insert(out.end(), {0xFF, kMarkerAPP1, static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length & 0xFF)});
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

TExifData::TExifData() : TCustomExifData(true) {}

namespace {

platform::File OpenPhoto(const std::u16string& file_name, platform::FileAccess access) {
  auto file = platform::File::OpenPath(file_name, access);
  if (!file.ok()) throw EFileError("Cannot open the file", file.error());
  return std::move(*file);
}

}  // namespace

bool TExifData::LoadFromGraphic(const std::u16string& file_name) {
  return LoadFromGraphic(OpenPhoto(file_name, platform::FileAccess::Read));
}

bool TExifData::LoadFromGraphic(const platform::File& file) {
  return LoadFromBytes(ReadFileHead(file).bytes);
}

void TExifData::SaveToGraphic(const std::u16string& file_name) {
  platform::File file = OpenPhoto(file_name, platform::FileAccess::ReadWrite);
  SaveToGraphic(file);
}

void TExifData::SaveToGraphic(platform::File& file) {
  // The image data has to be carried over too, so the head that loading makes do with is not
  // enough here.
  const auto contents = file.ReadPrefix(std::numeric_limits<std::size_t>::max());
  if (!contents.ok()) throw EFileError("Cannot read the file", contents.error());
  const std::vector<std::uint8_t> rewritten = RewriteGraphic(*contents);
  // Over the file itself: it keeps its links, owner and attributes, and its folder is untouched.
  const platform::Status written =
      file.WriteJournalled(platform::ChangeBetween(*contents, rewritten));
  if (!written.ok()) throw EFileError("Cannot write the file's new contents", written.error());
}

std::vector<std::uint8_t> TExifData::RewriteGraphic(std::span<const std::uint8_t> source) {
  if (HasJpegHeader(source)) {
    if (!WalkSegmentChain(source).complete) throw EInvalidJPEGHeader(kMsgJpegImageDataMissing);
    // Rebuilt from what was read, the block would lose the rest, and a later Exif block that
    // no reader saw could come to the front.
    if (ExifBlockDamaged()) {
      throw EDamagedExifBlock(
          "The Exif block cannot be read whole: a rewrite would lose part of it");
    }
    // Must come before ReassembleJpeg, which writes out the Exif tags and the XMP packet that this
    // updates.
    RefreshImageSize(source);
    return ReassembleJpeg(source);
  }
  if (IsPhotoshopDocument(source) || HasTiffHeader(source)) {
    throw EUnsupportedGraphicFormat(
        "Rewriting the metadata of TIFF files and Photoshop documents is not supported");
  }
  throw EUnsupportedGraphicFormat(kMsgUnsupportedFormat);
}

void TExifData::RefreshImageSize(std::span<const std::uint8_t> jpeg) {
  TExtendableExifSection& details = Section(esDetails);
  // Data with neither tag is left without them; when one of the two is present, both are written.
  if (!details.Find(kTagExifImageWidth) && !details.Find(kTagExifImageHeight)) return;
  TJPEGHeaderParser walk(jpeg, StartOfFrameMarkers());
  while (const auto frame = walk.Next()) {
    // A frame's data begins with one byte of sample precision, then height and width as big-endian
    // pairs: 0F A0 is 4000. A shorter frame is passed over, and the first usable one decides.
    if (frame->Data.size() <= 5) continue;
    const auto height = static_cast<std::uint32_t>((frame->Data[1] << 8) | frame->Data[2]);
    const auto width = static_cast<std::uint32_t>((frame->Data[3] << 8) | frame->Data[4]);
    details.SetCardinal(kTagExifImageWidth, width, true);
    details.SetCardinal(kTagExifImageHeight, height, true);
    XMPPacket().UpdateProperty(kXmpExifSchema, "PixelXDimension", std::to_string(width),
                               XMPWritePolicy);
    XMPPacket().UpdateProperty(kXmpExifSchema, "PixelYDimension", std::to_string(height),
                               XMPWritePolicy);
    return;
  }
}

std::vector<std::uint8_t> TExifData::ReassembleJpeg(std::span<const std::uint8_t> source) {
  TJPEGHeaderParser walk(source, Markers({kMarkerAPP0, kMarkerAPP1}));
  std::vector<std::uint8_t> out{0xFF, 0xD8};
  // Byte ranges of source that the copy at the end skips. The walk goes forward, so they are in
  // ascending order, as that copy needs.
  std::vector<std::pair<std::size_t, std::size_t>> left_out;
  bool exif_noted = false;
  bool xmp_noted = false;
  bool later_exif = false;
  // The first Exif and the first XMP segment are left out because this object's own data stands in
  // for them, and APP0 because it is copied to the front here. Other APP1 segments take the
  // continue and are copied later with the rest.
  while (const auto segment = walk.Next()) {
    if (segment->MarkerNum == kMarkerAPP0) {
      out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(segment->Offset),
                 source.begin() + static_cast<std::ptrdiff_t>(segment->End));
    } else if (!exif_noted && IsExifBlock(*segment)) {
      exif_noted = true;
    } else if (!xmp_noted && IsXMPBlock(*segment)) {
      xmp_noted = true;
    } else {
      later_exif = later_exif || IsExifBlock(*segment);
      continue;
    }
    left_out.emplace_back(segment->Offset, segment->End);
  }
  // Dropping the block would bring a later one forward that no reader saw.
  if (Empty() && later_exif) {
    throw EDamagedExifBlock("The Exif block cannot be dropped: a later one would take its place");
  }
  // An empty block or packet writes no segment, which removes the old one from the result.
  if (!Empty()) {
    std::vector<std::uint8_t> tiff;
    SaveToStream(tiff);
    AppendSegment(out, kExifHeader, tiff);
  }
  if (!XMPPacket().Empty()) {
    // The text is held in packet because the span passed on points into it.
    const std::string packet = XMPPacket().TextForSaving();
    AppendSegment(out, kXmpNamespaceId,
                  {reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()});
  }
  // Starts after the two SOI bytes already in out. With APP0 at 2 to 20 and Exif at 20 to 500, the
  // loop copies nothing and the final insert takes everything from 500 on; bytes between two
  // separate ranges are copied by the loop.
  std::size_t copied_to = 2;
  for (const auto& [start, end] : left_out) {
    out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(copied_to),
               source.begin() + static_cast<std::ptrdiff_t>(start));
    copied_to = end;
  }
  out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(copied_to), source.end());
  return out;
}

}  // namespace stampwise
