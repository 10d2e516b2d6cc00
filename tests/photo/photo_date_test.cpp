// The photo date of an item: read into the snapshot, written by patch or by rewrite.
#include "engine/photo_date.h"

#include <gtest/gtest.h>

#include "composer.h"
#include "model/constants.h"
#include "photo/exif_data.h"
#include "photo/field_types.h"
#include "photo/jpeg_segments.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::TiffComposer;

// The parts must form a real date, because the result of the encoding is dereferenced unchecked.
TDateTime At(int year, int month, int day, int hour, int minute, int second) {
  return *EncodeDateTime({year, month, day, hour, minute, second, 0});
}

// A null date leaves its tag out of the photo. The terminated flag applies to all dates of the
// photo: without the closing zero they can be read but not patched in place, which sends a write
// down the rewrite route.
struct Dates {
  const char* original = nullptr;
  const char* digitized = nullptr;
  const char* modified = nullptr;
  bool terminated = true;
};

Bytes PhotoWith(const Dates& dates) {
  TiffComposer tiff;
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  if (dates.modified) tiff.Ascii(0, kTagDateTime, dates.modified, dates.terminated);
  if (dates.original) tiff.Ascii(exif, kTagDateTimeOriginal, dates.original, dates.terminated);
  if (dates.digitized) tiff.Ascii(exif, kTagDateTimeDigitized, dates.digitized, dates.terminated);
  // A tag that no date write has any business with, so a test can see that the rest of the block
  // survives. It also means that a photo without dates still has an EXIF block.
  tiff.Ascii(exif, 0xA420, "kept");
  return testing::MakeJpeg({testing::ExifSegment(tiff.Build())});
}

class PhotoDateTest : public ::testing::Test {
 protected:
  // An item without a usable photo date shows the start time, so it is fixed here to make that
  // outcome comparable.
  void SetUp() override { SetStartTime(At(2024, 3, 1, 12, 0, 0)); }

  TCurrent ItemWith(const Bytes& contents) {
    testing::WriteFile(path_, contents);
    TCurrent item;
    EXPECT_TRUE(item.ReadInfo(platform::PathFromNative(path_)));
    // These fields are set after ReadInfo so that ReadPhotoDate and the writes start from a known
    // state, whatever ReadInfo put there.
    item.IsPhoto = true;
    item.HasExif = false;
    item.Photo = StartTime();
    return item;
  }

  // The photo write as the writer makes it, through the file opened from its folder.
  static bool WriteDate(const TCurrent& item) {
    platform::DirectoryEntry entry;
    entry.name = platform::NamePart(item.NameAsRead);
    entry.identity = item.Identity;
    auto file = item.Parent->OpenFile(entry, platform::FileAccess::ReadWrite);
    SidecarLedger sidecars;
    // True only if the file could be opened and the date was written.
    return file.ok() && WritePhotoDate(item, *file, sidecars).ok();
  }

  stampwise::testing::TempDir dir_;
  std::string path_ = (dir_ / "photo.jpg").string();
};

TEST_F(PhotoDateTest, ReadTakesTheFirstPresentDate) {
  struct Case {
    const char* name;
    Dates dates;
    bool has_exif;
    TDateTime photo;  // 0: the start time
  };
  // An original that is too early and one that is invalid end differently. The 1601 date counts as
  // present, so the digitized date is not tried and the item keeps the start time; the all-zero
  // date is no date, so the search goes on to 2015. HasExif follows the dates and not the block:
  // the last case has a block but no date, and expects false.
  const Case cases[] = {
      {"original decides",
       {"2019:05:06 07:08:09", "2015:06:01 10:00:00", "2020:01:01 00:00:00"},
       true,
       At(2019, 5, 6, 7, 8, 9)},
      {"digitized when original is missing",
       {nullptr, "2015:06:01 10:00:00"},
       true,
       At(2015, 6, 1, 10, 0, 0)},
      {"DateTime last", {nullptr, nullptr, "2020:01:01 00:00:00"}, true, At(2020, 1, 1, 0, 0, 0)},
      {"an original at the earliest date is kept out",
       {"1601:01:01 00:00:00", "2015:06:01 10:00:00"},
       true,
       0},
      {"an original before the earliest date is kept out", {"1500:01:01 00:00:00"}, true, 0},
      {"a date without its terminator reads",
       {"2019:05:06 07:08:09", nullptr, nullptr, false},
       true,
       At(2019, 5, 6, 7, 8, 9)},
      {"an invalid original is passed over",
       {"0000:00:00 00:00:00", "2015:06:01 10:00:00"},
       true,
       At(2015, 6, 1, 10, 0, 0)},
      {"no dates", {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCurrent item = ItemWith(PhotoWith(c.dates));
    ReadPhotoDate(item);
    EXPECT_EQ(item.HasExif, c.has_exif);
    EXPECT_EQ(item.Photo, c.photo == 0 ? StartTime() : c.photo);
  }
}

TEST_F(PhotoDateTest, UnreadableFilesHaveNoPhotoDate) {
  // An empty file, the first half of a PNG signature, and a JPEG that ends in the middle of its
  // first segment's length.
  for (const Bytes& contents :
       {Bytes{}, Bytes{0x89, 'P', 'N', 'G'}, Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x00}}) {
    TCurrent item = ItemWith(contents);
    ReadPhotoDate(item);
    EXPECT_FALSE(item.HasExif);
    EXPECT_EQ(item.Photo, StartTime());
  }
  TCurrent missing;
  // This item never went through ReadInfo and its path leads nowhere; the read has to cope and
  // leave HasExif false.
  missing.FullName = platform::PathFromNative((dir_ / "absent.jpg").string());
  missing.Photo = StartTime();
  ReadPhotoDate(missing);
  EXPECT_FALSE(missing.HasExif);
}

TEST_F(PhotoDateTest, WriteChangesOnlyTheDatesThatExist) {
  for (const bool terminated : {true, false}) {
    SCOPED_TRACE(terminated ? "patched in place" : "rewritten");
    // Only the original date is in the photo. With its closing zero it is patched where it lies;
    // without it the patch is refused and the block is rebuilt.
    TCurrent item = ItemWith(PhotoWith({"2019:05:06 07:08:09", nullptr, nullptr, terminated}));
    item.Photo = At(2021, 7, 4, 9, 15, 0);
    ASSERT_TRUE(WriteDate(item));
    TExifData data;
    ASSERT_TRUE(data.LoadFromGraphic(item.FullName));
    EXPECT_EQ(data.DateTimeOriginal().Value(), At(2021, 7, 4, 9, 15, 0));
    // Neither route may create the two dates the photo lacked.
    EXPECT_TRUE(data.DateTimeDigitized().MissingOrInvalid());
    EXPECT_TRUE(data.DateTime().MissingOrInvalid());
    EXPECT_NE(data.Section(esDetails).Find(0xA420), nullptr);
  }
}

TEST_F(PhotoDateTest, DatesBehindLargeSegmentsAreReadAndWritten) {
  // Two large segments push the EXIF block past the first bytes that are read.
  const Bytes large(65000, 0x11);
  for (const bool terminated : {true, false}) {
    SCOPED_TRACE(terminated ? "patched in place" : "rewritten");
    TiffComposer tiff;
    // The date is in IFD0 and the other two are missing, so the read gets it from the last place
    // it looks.
    tiff.Ascii(0, kTagDateTime, "2019:05:06 07:08:09", terminated);
    const Bytes before =
        testing::MakeJpeg({testing::Segment(0xE2, large), testing::Segment(0xE2, large),
                           testing::ExifSegment(tiff.Build())});
    TCurrent item = ItemWith(before);
    ReadPhotoDate(item);
    EXPECT_EQ(item.Photo, At(2019, 5, 6, 7, 8, 9));
    item.Photo = At(2021, 7, 4, 9, 15, 0);
    ASSERT_TRUE(WriteDate(item));
    ReadPhotoDate(item);
    EXPECT_EQ(item.Photo, At(2021, 7, 4, 9, 15, 0));
    EXPECT_EQ(testing::ScanData(testing::ReadFile(path_)), testing::ScanData(before));
  }
}

// Offset of the n-th segment with the marker, counted from 1.
std::size_t SegmentOffset(const Bytes& jpeg, std::uint8_t marker, int n) {
  // The walk stops only at the wanted marker. If there are fewer than n such segments, value()
  // throws, so a test photo of another shape fails at once.
  TJPEGHeaderParser walk(jpeg, Markers({marker}));
  std::size_t offset = 0;
  for (int found = 0; found < n; ++found) offset = walk.Next().value().Offset;
  return offset;
}

TEST_F(PhotoDateTest, JpegWhoseSegmentsStopBeforeTheImageIsNotWritten) {
  struct Case {
    const char* name;
    Bytes (*damage)(Bytes);
  };
  const Case cases[] = {
      {"cut inside the second DQT",
       [](Bytes jpeg) {
         // Keeps the marker, the length and six bytes of the table, so the segment claims more
         // data than the file has.
         jpeg.resize(SegmentOffset(jpeg, kMarkerDQT, 2) + 10);
         return jpeg;
       }},
      {"cut right after the first DQT",
       [](Bytes jpeg) {
         // The file now ends on a segment boundary. Nothing is cut in half, but the image data is
         // never reached.
         jpeg.resize(SegmentOffset(jpeg, kMarkerDQT, 2));
         return jpeg;
       }},
      {"no marker after the first DQT",
       [](Bytes jpeg) {
         // Overwrites the 0xFF that opens the marker, so no segment can start where the first
         // table ends.
         jpeg[SegmentOffset(jpeg, kMarkerDQT, 2)] = 0x00;
         return jpeg;
       }},
      {"cut inside the scan header",
       [](Bytes jpeg) {
         // Six bytes are the marker, the length and two bytes of the scan header.
         jpeg.resize(SegmentOffset(jpeg, kMarkerSOS, 1) + 6);
         return jpeg;
       }},
  };
  for (const bool terminated : {true, false}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.name) + (terminated ? ", patched" : ", rewritten"));
      const Bytes damaged =
          test.damage(PhotoWith({"2019:05:06 07:08:09", nullptr, nullptr, terminated}));
      TCurrent item = ItemWith(damaged);
      ReadPhotoDate(item);
      // The EXIF block lies in front of the damage, so reading succeeds, while both write routes
      // must refuse and leave the bytes alone.
      EXPECT_TRUE(item.HasExif) << "the dates are still read";
      item.Photo = At(2021, 7, 4, 9, 15, 0);
      EXPECT_FALSE(WriteDate(item));
      EXPECT_EQ(testing::ReadFile(path_), damaged);
    }
  }
}

TEST_F(PhotoDateTest, StripThumbnailThatNoLongerFitsTheSegmentFailsTheWrite) {
  // A description of that many characters fills the segment up to its last byte.
  const auto tiff_with = [](std::size_t description) {
    TiffComposer tiff;
    const int exif = tiff.AddDirectory();
    const int ifd1 = tiff.AddDirectory();
    tiff.Ascii(0, 270, std::string(description, 'd'));
    tiff.Ascii(0, kTagDateTime, "2004:01:01 00:00:00", false);
    tiff.Pointer(0, kTagExifPointer, exif);
    tiff.Link(0, ifd1);
    tiff.Ascii(exif, kTagDateTimeOriginal, "2004:01:01 00:00:00", false);
    tiff.StripThumbnail(ifd1, 160, 120, 16);
    return tiff.Build();
  };
  const std::size_t room = kMaxSegmentDataSize - kExifHeader.size();
  // With an empty description the value is a lone zero inside its entry. A long one of n
  // characters lies outside the directory and takes n + 1 bytes with its zero, hence the - 1.
  const Bytes tiff = tiff_with(room - tiff_with(0).size() - 1);
  ASSERT_EQ(tiff.size(), room);
  // The dates cannot be patched without their closing zeros, and gain them in the rewrite.
  const Bytes contents = testing::MakeJpeg({testing::ExifSegment(tiff)});
  TCurrent item = ItemWith(contents);
  item.Photo = At(2021, 7, 4, 9, 15, 0);
  // Each of the two dates would grow from 19 to 20 bytes, and the block has no byte to spare.
  EXPECT_FALSE(WriteDate(item));
  EXPECT_EQ(testing::ReadFile(path_), contents);
}

// A date the patch cannot take, in a block read in part: the rewrite refuses to drop the rest.
TEST_F(PhotoDateTest, WriteFailsWhenTheExifBlockCannotBeReadWhole) {
  TiffComposer tiff;
  tiff.Ascii(0, kTagDateTime, "2004:01:01 00:00:00", false);
  // IFD0 holds one entry but now claims 40, which would take 480 bytes and runs past the end of
  // the block. The date in the first entry can still be read.
  tiff.DeclareCount(0, 40);
  const Bytes contents = testing::MakeJpeg({testing::ExifSegment(tiff.Build())});
  TCurrent item = ItemWith(contents);
  ReadPhotoDate(item);
  ASSERT_TRUE(item.HasExif);
  item.Photo = At(2021, 7, 4, 9, 15, 0);
  EXPECT_FALSE(WriteDate(item));
  EXPECT_EQ(testing::ReadFile(path_), contents);
}

TEST_F(PhotoDateTest, WriteFailsForContentThatIsNoJpeg) {
  const Bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  TCurrent item = ItemWith(png);
  item.Photo = At(2021, 7, 4, 9, 15, 0);
  EXPECT_FALSE(WriteDate(item));
  EXPECT_EQ(testing::ReadFile(path_), png);
}

}  // namespace
}  // namespace stampwise
