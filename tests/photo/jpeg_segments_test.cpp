/*
 * Runs the segment walker, the chain check and the Exif and XMP block tests over small streams
 * built by hand. WalkAll collects what the walker returns for a set of markers, and
 * StartOfImageThen joins parts into a stream. The streams cover normal files as well as cut and
 * malformed ones, where the walker raises but WalkSegmentChain reports how the chain ended.
 */
#include "photo/jpeg_segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "composer.h"
#include "photo/errors.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::Segment;
using testing::ToBytes;

// The markers choose which segments are returned; the walk still has to step over the others to
// reach them.
std::vector<TFoundJPEGSegment> WalkAll(const Bytes& stream, MarkerSet markers) {
  TJPEGHeaderParser walk(stream, markers);
  std::vector<TFoundJPEGSegment> found;
  while (auto segment = walk.Next()) found.push_back(*segment);
  return found;
}

// FF D8 and the parts after it, in a stream sized once: growing a two-byte vector by range
// inserts makes GCC 12 at -O3 report bounds that the code never crosses.
Bytes StartOfImageThen(std::initializer_list<Bytes> parts) {
  std::size_t size = 2;
  for (const Bytes& part : parts) size += part.size();
  // The size must match the parts exactly, as the copies below write through an iterator and do
  // not grow the vector.
  Bytes stream(size);
  stream[0] = 0xFF;
  stream[1] = 0xD8;
  auto end = stream.begin() + 2;
  for (const Bytes& part : parts) end = std::copy(part.begin(), part.end(), end);
  return stream;
}

TEST(JpegSegments, FillBytesBeforeAMarkerAreSkipped) {
  const Bytes stream = {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xE1, 0x00, 0x04, 'a', 'b', 0xFF, 0xD9};
  const auto found = WalkAll(stream, Markers({kMarkerAPP1}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].MarkerNum, kMarkerAPP1);
  // Offset is that of the first fill byte, at 2, not of the FF right before E1, at 4. TotalSize
  // leaves the fill out: 2 marker bytes, 2 length bytes and 2 data bytes make 6.
  EXPECT_EQ(found[0].Offset, 2u);
  EXPECT_EQ(found[0].Data.size(), 2u);
  EXPECT_EQ(found[0].TotalSize(), 6u);
}

TEST(JpegSegments, AllSegmentsUpToStartOfScanAreWalked) {
  // FF D0 has no length field, so the walker must step over just two bytes to find the APP1
  // segment after it. In the scan data, FF 00 is a stuffed FF and not a marker.
  const Bytes stream = StartOfImageThen(
      {Segment(kMarkerDQT, Bytes(65, 1)), Bytes{0xFF, 0xD0}, Segment(kMarkerAPP1, ToBytes("late")),
       Segment(kMarkerSOS, {1, 2}), Bytes{0x11, 0xFF, 0x00, 0x22, 0xFF, 0xD9}});
  const auto app1 = WalkAll(stream, Markers({kMarkerAPP1}));
  ASSERT_EQ(app1.size(), 1u);
  EXPECT_EQ(std::string(app1[0].Data.begin(), app1[0].Data.end()), "late");

  const auto eoi = WalkAll(stream, Markers({kMarkerEOI}));
  ASSERT_EQ(eoi.size(), 1u);
  // The search goes through the scan data to the last two bytes. This marker has no length or
  // data, hence a total size of 2.
  EXPECT_EQ(eoi[0].Offset, stream.size() - 2);
  EXPECT_EQ(eoi[0].TotalSize(), 2u);
}

TEST(JpegSegments, EndOfImageIsOnlyScannedForAfterStartOfScan) {
  // The 00 after FF D8 is not a marker, so the walk ends there without raising and FF D9 is not
  // found.
  const Bytes stream = {0xFF, 0xD8, 0x00, 0xFF, 0xD9};
  EXPECT_TRUE(WalkAll(stream, Markers({kMarkerEOI})).empty());
}

TEST(JpegSegments, BadStreamsRaise) {
  // The constructor itself raises when the stream does not start with FF D8; the cases below fail
  // later, during the walk.
  EXPECT_THROW(TJPEGHeaderParser(Bytes{0x89, 'P', 'N', 'G'}, Markers({kMarkerAPP1})),
               EInvalidJPEGHeader);
  EXPECT_THROW(WalkAll({0xFF, 0xD8, 0xFF, 0xE1, 0x00}, Markers({kMarkerAPP1})), EReadError);
  // The length counts its own two bytes, so 0x10 promises 14 data bytes where one is left.
  EXPECT_THROW(WalkAll({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 1}, Markers({kMarkerAPP1})),
               EReadError);
  // A length of 1 is impossible, since the field alone takes two bytes.
  EXPECT_THROW(WalkAll({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01}, Markers({kMarkerAPP1})), EReadError);
}

TEST(JpegSegments, ChainEndTellsCutAndBrokenStreamsFromImages) {
  const Bytes tables = Segment(kMarkerDQT, Bytes(65, 1));
  const Bytes scan = Segment(kMarkerSOS, {1, 2});
  struct Case {
    const char* name;
    Bytes stream;
    // True if the stream ended where more was needed, false if the chain stopped at a byte that
    // does not fit or at its proper end.
    bool ran_out;
    // True once a whole scan header or an end of image is reached. Both flags are true for a
    // stream cut right after the scan header: the headers are whole, but no image data follows.
    bool complete;
  };
  const Case cases[] = {
      {"image data after the scan header",
       StartOfImageThen({tables, {0xFF, 0xFF}, scan, {0x11, 0xFF, 0xD9}}), false, true},
      {"cut right after the scan header", StartOfImageThen({tables, scan}), true, true},
      {"cut inside the tables", StartOfImageThen({Bytes(tables.begin(), tables.begin() + 30)}),
       true, false},
      {"cut inside a length", StartOfImageThen({tables, {0xFF, kMarkerSOS, 0x00}}), true, false},
      {"cut after the tables", StartOfImageThen({tables}), true, false},
      {"no marker after the tables", StartOfImageThen({tables, {0x11}, scan}), false, false},
      {"tables only, then end of image", StartOfImageThen({tables, {0xFF, kMarkerEOI}, {0x11}}),
       false, true},
      {"cut inside the scan header",
       StartOfImageThen({tables, Bytes(scan.begin(), scan.end() - 1)}), true, false},
      {"length below two", StartOfImageThen({{0xFF, kMarkerDQT, 0x00, 0x01}, scan}), false, false},
      {"no JPEG", {0x89, 'P', 'N', 'G'}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Does not raise even for data that is no JPEG; both flags are then false.
    const TSegmentChainEnd end = WalkSegmentChain(c.stream);
    EXPECT_EQ(end.ran_out, c.ran_out);
    EXPECT_EQ(end.complete, c.complete);
  }
}

struct BlockCase {
  const char* name;
  Bytes data;
  bool exif;
  bool xmp;
};

TEST(JpegSegments, BlockTests) {
  const std::string packet = "<?xpacket begin=\"\"?><x/>";
  Bytes with_id = ToBytes(kXmpNamespaceId);
  with_id.insert(with_id.end(), packet.begin(), packet.end());
  // The explicit lengths keep the NUL bytes: 14 is 6 bytes of "Exif" prefix and 8 of TIFF header.
  // Those 8 are the least that is accepted, and 2A may stand in either byte order after II.
  const BlockCase cases[] = {
      {"Exif header, II 2A 00", ToBytes(std::string("Exif\0\0II\x2A\0\x08\0\0\0", 14)), true,
       false},
      {"Exif header, II 00 2A", ToBytes(std::string("Exif\0\0II\0\x2A\x08\0\0\0", 14)), true,
       false},
      {"bare MM 00 2A", ToBytes(std::string("MM\0\x2A\0\0\0\x08", 8)), true, false},
      {"seven bytes only", ToBytes(std::string("II\x2A\0\x08\0\0", 7)), false, false},
      {"not TIFF", ToBytes(std::string("Exif\0\0XX\x2A\0\x08\0\0\0", 14)), false, false},
      {"packet after the namespace identifier", with_id, false, true},
      {"bare packet", ToBytes(packet), false, true},
      {"too short for a packet", ToBytes("<?xpacket x"), false, false},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFoundJPEGSegment segment;
    segment.MarkerNum = kMarkerAPP1;
    segment.Data = c.data;
    EXPECT_EQ(IsExifBlock(segment), c.exif);
    EXPECT_EQ(IsXMPBlock(segment), c.xmp);
    // The same data under APP0 is refused by default; with false as second argument the data alone
    // decides.
    segment.MarkerNum = kMarkerAPP0;
    EXPECT_FALSE(IsExifBlock(segment));
    EXPECT_EQ(IsExifBlock(segment, false), c.exif);
  }
}

}  // namespace
}  // namespace stampwise
