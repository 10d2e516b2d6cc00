#include <gtest/gtest.h>

#include "composer.h"
#include "photo/errors.h"
#include "photo/exif_data.h"
#include "photo/field_types.h"
#include "photo/jpeg_segments.h"
#include "photo/thumbnail.h"
#include "platform/jpeg_codec.h"

namespace stampwise {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::ExifSegment;
using testing::MakeJpeg;
using testing::Segment;
using testing::TiffComposer;
using testing::ToBytes;
using testing::XmpPacket;
using testing::XmpSegment;

TDateTime NewDate() { return *EncodeDateTime({2021, 7, 4, 9, 15, 0, 5}); }

Bytes Rewrite(const Bytes& source, bool set_dates = true) {
  TExifData data;
  EXPECT_TRUE(data.LoadFromStream(source));
  if (set_dates) {
    if (!data.DateTimeOriginal().MissingOrInvalid()) data.SetDateTimeOriginal(NewDate());
    if (!data.DateTime().MissingOrInvalid()) data.SetDateTime(NewDate());
  }
  return data.RewriteGraphic(source);
}

// The markers of the segments before the image data, and whether each APP1 is EXIF or XMP.
std::vector<std::string> Layout(const Bytes& jpeg) {
  MarkerSet all;
  all.set();
  TJPEGHeaderParser walk(jpeg, all);
  std::vector<std::string> layout;
  while (const auto segment = walk.Next()) {
    if (segment->MarkerNum == kMarkerSOS) break;
    if (segment->MarkerNum == kMarkerAPP0) layout.push_back("APP0");
    if (segment->MarkerNum == kMarkerAPP1) {
      layout.push_back(IsExifBlock(*segment) ? "EXIF" : IsXMPBlock(*segment) ? "XMP" : "APP1");
    }
  }
  return layout;
}

TEST(Rewrite, SegmentsComeOutInTheirOrder) {
  const Bytes exif = ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build());
  const Bytes xmp = XmpSegment(XmpPacket(""));
  TiffComposer other;
  other.Ascii(0, kTagDateTime, "1999:01:01 00:00:00");
  const Bytes second_exif = ExifSegment(other.Build());
  const Bytes jfif = Segment(kMarkerAPP0, ToBytes("JFIF\0\1\1\0\0\1\0\1\0\0"s));
  struct Case {
    const char* name;
    std::vector<Bytes> segments;
    std::vector<std::string> layout;
  };
  const Case cases[] = {
      {"EXIF before APP0", {exif, jfif}, {"APP0", "EXIF"}},
      {"XMP before EXIF", {xmp, exif}, {"EXIF", "XMP"}},
      {"two EXIF blocks", {exif, second_exif}, {"EXIF", "EXIF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes source = MakeJpeg(c.segments, 16, 16, false);
    const Bytes result = Rewrite(source);
    EXPECT_EQ(Layout(result), c.layout);
    EXPECT_EQ(testing::ScanData(result), testing::ScanData(source));
  }
  const Bytes result = Rewrite(MakeJpeg({exif, second_exif}, 16, 16, false));
  EXPECT_NE(std::search(result.begin(), result.end(), second_exif.begin(), second_exif.end()),
            result.end());
}

TEST(Rewrite, ByteOrderAndValuesAreKept) {
  for (const TEndianness order : {TEndianness::SmallEndian, TEndianness::BigEndian}) {
    TExifData before;
    const Bytes source = MakeJpeg({ExifSegment(testing::CameraTiff(order).Build())});
    before.LoadFromStream(source);
    TExifData after;
    ASSERT_TRUE(after.LoadFromStream(Rewrite(source)));
    EXPECT_EQ(after.Endianness(), order);
    EXPECT_EQ(ToMilliseconds(after.DateTimeOriginal()), ToMilliseconds(NewDate()));
    EXPECT_EQ(after.DateTimeDigitized(), before.DateTimeDigitized());
    for (const TExifSectionKind kind : {esGeneral, esDetails, esInterop, esGPS}) {
      for (const TExifTag& tag : before.Section(kind).Tags()) {
        if (tag.ID == kTagDateTime || tag.ID == kTagDateTimeOriginal ||
            tag.ID == kTagSubSecTimeOriginal)
          continue;
        const TExifTag* kept = after.Section(kind).Find(tag.ID);
        ASSERT_NE(kept, nullptr) << "tag " << tag.ID;
        if (tag.ID != kTagExifPointer && tag.ID != kTagGpsPointer && tag.ID != kTagInteropPointer) {
          EXPECT_EQ(kept->Data, tag.Data) << "tag " << tag.ID;
        }
      }
    }
    EXPECT_EQ(after.Thumbnail(), before.Thumbnail());
  }
}

TEST(Rewrite, PaddingTagIsRemoved) {
  TiffComposer tiff(TEndianness::BigEndian);
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00");
  tiff.Undefined(exif, kTagPadding, {0xEA, 0x1C, 0, 0, 0, 0, 0, 0, 0, 0});
  tiff.Ascii(exif, 0xA420, "unique-id");
  TExifData after;
  ASSERT_TRUE(after.LoadFromStream(Rewrite(MakeJpeg({ExifSegment(tiff.Build())}))));
  EXPECT_EQ(after.Section(esDetails).Find(kTagPadding), nullptr);
  EXPECT_EQ(after.Section(esDetails).Find(0xA420)->AsText(), "unique-id\0"s);
}

TEST(Rewrite, MakerNoteKeepsItsOffset) {
  for (const bool grow : {false, true}) {
    TiffComposer tiff;
    const int exif = tiff.AddDirectory();
    tiff.Pointer(0, kTagExifPointer, exif);
    tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00", false);
    Bytes note = ToBytes("Stampwise note with offsets relative to the TIFF header");
    tiff.Undefined(exif, kTagMakerNote, note).fixed_offset = 1000;
    if (grow)
      tiff.Ascii(0, 270, std::string(1200, 'd'));  // a description that overlaps offset 1000
    const Bytes source = MakeJpeg({ExifSegment(tiff.Build())});
    const Bytes result = Rewrite(source);
    TExifData after;
    ASSERT_TRUE(after.LoadFromStream(result));
    const TExifTag* kept = after.Section(esDetails).Find(kTagMakerNote);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->OriginalDataOffset, 1000u);
    EXPECT_EQ(kept->Data, note);
    if (grow) {
      EXPECT_EQ(after.Section(esGeneral).Find(270)->ElementCount, 1201);
    }
  }
}

TEST(Rewrite, ImageSizeIsTakenFromTheFrame) {
  TiffComposer tiff;
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Short(exif, kTagExifImageWidth, 1024);
  TExifData after;
  ASSERT_TRUE(after.LoadFromStream(Rewrite(MakeJpeg({ExifSegment(tiff.Build())}, 300, 20))));
  const TExifTag* width = after.Section(esDetails).Find(kTagExifImageWidth);
  const TExifTag* height = after.Section(esDetails).Find(kTagExifImageHeight);
  ASSERT_TRUE(width && height);
  EXPECT_EQ(width->DataType, kTiffShort);
  EXPECT_EQ(width->AsCardinal(), 300u);
  EXPECT_EQ(height->DataType, kTiffLong);
  EXPECT_EQ(height->AsCardinal(), 20u);
}

TEST(Rewrite, OversizedThumbnailIsShrunkTo160By120) {
  const Bytes big = MakeJpeg({}, 640, 480, true, 100);
  ASSERT_GT(big.size(), kMaxThumbnailSize);
  TiffComposer tiff;
  const int ifd1 = tiff.AddDirectory();
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
  tiff.Link(0, ifd1);
  tiff.Thumbnail(ifd1, big);
  const Bytes source = MakeJpeg({});
  // A segment cannot hold the big thumbnail, so the container is given it through a TIFF file.
  TExifData data;
  ASSERT_TRUE(data.LoadFromStream(tiff.Build()));
  ASSERT_EQ(data.Thumbnail().size(), big.size());
  const Bytes result = data.RewriteGraphic(source);
  TExifData after;
  ASSERT_TRUE(after.LoadFromStream(result));
  const auto image = platform::DecodeJpeg(after.Thumbnail());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 160);
  EXPECT_EQ(image->height, 120);
  EXPECT_EQ(after.Section(esThumbnail).Find(kTagThumbnailLength)->AsCardinal(),
            after.Thumbnail().size());
  EXPECT_LE(EstimateJpegQuality(after.Thumbnail()).value_or(100), 90);
}

TEST(Rewrite, ThumbnailIsCutAfterItsEnd) {
  Bytes thumbnail = MakeJpeg({}, 8, 8);
  const std::size_t real_size = thumbnail.size();
  thumbnail.insert(thumbnail.end(), 100, 0xAB);
  EXPECT_EQ(PrepareThumbnail(thumbnail).size(), real_size);
}

TEST(Rewrite, EmptyContainerDropsTheExifBlock) {
  TiffComposer tiff;
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
  TExifData data;
  const Bytes source = MakeJpeg({ExifSegment(tiff.Build())});
  ASSERT_TRUE(data.LoadFromStream(source));
  data.Section(esGeneral).Remove(kTagDateTime);
  EXPECT_EQ(Layout(data.RewriteGraphic(source)), std::vector<std::string>{"APP0"});
}

TEST(Rewrite, ThumbnailDirectoryWithoutImageIsNotWritten) {
  TiffComposer tiff;
  const int ifd1 = tiff.AddDirectory();
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
  tiff.Short(ifd1, kTagCompression, 6);
  tiff.Link(0, ifd1);
  const Bytes result = Rewrite(MakeJpeg({ExifSegment(tiff.Build())}));
  TExifData after;
  ASSERT_TRUE(after.LoadFromStream(result));
  EXPECT_TRUE(after.Section(esThumbnail).Empty());
  // IFD0 holds one entry; its next-directory offset follows it.
  const std::size_t next_offset_at = after.OffsetBase() + 8 + 2 + 12;
  EXPECT_EQ(ReadU32(std::span(result).subspan(next_offset_at), TEndianness::SmallEndian), 0u);
}

TEST(Rewrite, BlockTooLargeForASegmentFails) {
  TiffComposer tiff;
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00");
  TExifData data;
  const Bytes source = MakeJpeg({ExifSegment(tiff.Build())});
  ASSERT_TRUE(data.LoadFromStream(source));
  data.Section(esGeneral).SetString(270, std::string(65530, 'x'));
  EXPECT_THROW(data.RewriteGraphic(source), ESegmentTooLarge);
}

TEST(Rewrite, OtherContentIsNotRewritten) {
  TExifData data;
  EXPECT_THROW(data.RewriteGraphic(Bytes{0x89, 'P', 'N', 'G', 0, 0, 0, 0}),
               EUnsupportedGraphicFormat);
  const Bytes tiff = testing::CameraTiff(TEndianness::SmallEndian).Build();
  ASSERT_TRUE(data.LoadFromStream(tiff));
  EXPECT_THROW(data.RewriteGraphic(tiff), EUnsupportedGraphicFormat);
}

}  // namespace
}  // namespace stampwise
