// HEIF and AVIF: the Exif and XMP items of files that heif-enc and exiftool make are patched in
// place and read back by exiftool, the image decoding as before; composed files cover the item
// layouts and the damage that fails cleanly.
#include "photo/heif_metadata.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "composer.h"
#include "external_tools.h"
#include "heif_composer.h"
#include "plan_cases.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::HeifComposedItem;
using testing::HeifLayout;
using testing::Quoted;
using testing::RunTool;

// The three Exif dates differ by one second each, so a reader that mixes them up is noticed. The
// sub-second text 12 is a decimal fraction, 120 ms.
constexpr const char* kJpegDates =
    "-DateTimeOriginal='2019:01:02 03:04:05' -CreateDate='2019:01:02 03:04:06' "
    "-ModifyDate='2019:01:02 03:04:07' -SubSecTimeOriginal=12 "
    "-XMP-exif:DateTimeOriginal='2019:01:02 03:04:05' -XMP-tiff:DateTime='2019:01:02 03:04:07'";

// One way to get a dated HEIF or AVIF file out of the command line tools.
struct HeifToolFixture {
  const char* name;
  const char* extension;
  bool dates_by_exiftool;  // written into the HEIF file rather than into the JPEG before
  const char* xmp_options;
};

const HeifToolFixture kHeifToolFixtures[] = {
    {"heic_from_jpeg", ".heic", false, ""},
    {"avif_from_jpeg", ".avif", false, ""},
    {"heic_by_exiftool", ".heic", true, ""},
};

// Runs real encoders, so the tests are skipped where a tool is not installed; a skip in SetUp
// keeps the test body from running.
class HeifTools : public ::testing::TestWithParam<HeifToolFixture> {
 protected:
  void SetUp() override {
    if (!testing::HaveTools({"exiftool", "convert", "heif-enc", "heif-convert"})) {
      GTEST_SKIP() << "exiftool, ImageMagick or libheif-examples";
    }
  }
  // A small image encoded by heif-enc from a JPEG, the dates written by exiftool.
  std::filesystem::path Make(const HeifToolFixture& fixture, const std::string& jpeg_options) {
    // All files of a test share one directory under fixed names, so a second call with the same
    // extension in one test would replace the first file.
    const auto jpeg = dir_ / "source.jpg";
    auto file = dir_ / (std::string("photo") + fixture.extension);
    RunTool("convert -size 16x16 gradient:red-blue " + Quoted(jpeg));
    // Dates put into the JPEG reach the HEIF file through heif-enc. In the other case they are
    // written after the encoding, which leaves an item layout made by exiftool. Then jpeg_options
    // has no effect.
    if (!fixture.dates_by_exiftool) {
      RunTool("exiftool -q -overwrite_original " + jpeg_options + " " + kJpegDates + " " +
              Quoted(jpeg));
    }
    RunTool("heif-enc -q 60 " + Quoted(jpeg) + " -o " + Quoted(file) + " >/dev/null");
    if (fixture.dates_by_exiftool) {
      RunTool(std::string("exiftool -q -overwrite_original ") + kJpegDates + " " + Quoted(file));
    }
    return file;
  }
  stampwise::testing::TempDir dir_;
};

TEST_P(HeifTools, DatesWrittenInPlaceAreReadBack) {
  const auto file = Make(GetParam(), "");
  // The times exiftool sees before the patch are both a check that the fixture has the dates and
  // the base for the expected times afterwards.
  const auto before = testing::ExiftoolTimes(file);
  ASSERT_EQ(before.at("ExifIFD:DateTimeOriginal"), "2019:01:02 03:04:05");
  ASSERT_TRUE(before.count("XMP-exif:DateTimeOriginal"));
  const Bytes bytes = testing::ReadBytes(file);
  const TMemoryByteSource source(bytes);
  const auto read = ReadHeifDates(source);
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  EXPECT_TRUE(read.Get().HasExifBlock);
  EXPECT_EQ(ToMilliseconds(read.Get().Exif.DateTimeOriginal),
            ToMilliseconds(*EncodeDateTime({2019, 1, 2, 3, 4, 5, 120})));
  ASSERT_TRUE(read.Get().Xmp.Dates.DateTime);
  // Second 7 belongs to the XMP modification date alone, so this shows that the right property was
  // taken.
  EXPECT_EQ(read.Get().Xmp.Dates.DateTime->Wall.second, 7);

  const auto plan = PlanHeifDates(source, testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  // The original file stays as it was, since its pixels are compared with those of the patched
  // copy below. Equal pixels show that no image data was touched.
  const auto patched =
      testing::ApplyToCopy(file, plan.Get(), "patched" + file.extension().string());
  EXPECT_EQ(testing::ExiftoolTimes(patched), testing::ExpectedImageTimes(before));
  EXPECT_EQ(testing::DecodedPixels(patched), testing::DecodedPixels(file));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeifTools, ::testing::ValuesIn(kHeifToolFixtures),
                         testing::CaseName());

// A packet written without padding, whitespace or room: three dates that grow by their
// milliseconds cannot fit, and the item cannot grow either.
TEST_F(HeifTools, AnXmpItemWithoutRoomFailsAndNothingIsPlanned) {
  // A TEST_F has no parameter, so the fixture is named here. It has to be one whose dates go into
  // the JPEG, as only then are these options used.
  const auto file = Make(kHeifToolFixtures[0],
                         "-api Compact=All -XMP-exif:DateTimeDigitized='2019:01:02 03:04:06'");
  const Bytes bytes = testing::ReadBytes(file);
  const auto plan = PlanHeifDates(TMemoryByteSource(bytes), testing::ToolTestDate());
  ASSERT_FALSE(plan.Ok());
  // The kind matters: the packet is well-formed and understood, and only space is lacking.
  EXPECT_EQ(plan.Failure().Kind, TFormatFailureKind::NoRoom) << plan.Failure().Reason;
}

// DateTime has no sub-second tag beside it, while DateTimeOriginal has one. The tests use this
// difference to see both ways of storing the new date.
testing::TiffComposer DatedTiff() {
  testing::TiffComposer tiff(TEndianness::BigEndian);
  tiff.Ascii(0, kTagDateTime, "2019:01:02 03:04:07");
  // Directory 0 is the main one; the Exif directory is reached through the pointer entry written
  // there.
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2019:01:02 03:04:05");
  tiff.Ascii(exif, kTagSubSecTimeOriginal, "12");
  return tiff;
}

// The splits count from the start of the item's data, including the 10 bytes before the TIFF
// structure.
HeifComposedItem ExifItem(std::vector<std::size_t> splits = {}) {
  HeifComposedItem item;
  item.id = 1;
  item.data = testing::ExifItemData(DatedTiff().Build());
  item.splits = std::move(splits);
  return item;
}

// The padding is the room that a longer date text can grow into; 0 leaves none. The id differs
// from that of ExifItem because both are put into the same file.
HeifComposedItem XmpItem(std::size_t padding = 40) {
  HeifComposedItem item;
  item.id = 2;
  item.type = "mime";
  item.content_type = "application/rdf+xml";
  item.data = testing::ToBytes(
      testing::XmpPacket("exif:DateTimeOriginal=\"2019-01-02T03:04:05\"", "", padding));
  return item;
}

// A composed layout together with the places where the Exif item is cut.
struct Layout {
  const char* name;
  HeifLayout layout;
  std::vector<std::size_t> exif_splits;
};

// The numbers are the iloc version, the offset, length and base offset sizes and the infe version;
// the brand keeps its default. A cut at 12 falls two bytes into the TIFF header, as 10 bytes come
// before it.
const Layout kLayouts[] = {
    {"iloc_version_0", {0, 4, 4, 0, 2}, {}},
    {"iloc_version_1_with_base_offsets", {1, 4, 4, 4, 2}, {}},
    {"iloc_version_2_wide_fields", {2, 8, 8, 8, 3}, {}},
    {"lengths_only_in_eight_bytes", {1, 4, 8, 0, 2}, {}},
    // Cut inside the TIFF header, inside the DateTime value and inside an entry.
    {"exif_in_three_extents", {1, 4, 4, 0, 2}, {12, 60, 100}},
};

class HeifLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(HeifLayouts, ExifAndXmpItemsAreFoundAndPatched) {
  // The Exif item is first in the list and so last in mdat, behind the XMP item.
  const std::vector<HeifComposedItem> items = {ExifItem(GetParam().exif_splits), XmpItem()};
  const Bytes bytes = testing::ComposeHeif(items, GetParam().layout);
  const TMemoryByteSource source(bytes);
  const auto read = ReadHeifDates(source);
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  // The 120 ms come from the sub-second text 12.
  EXPECT_EQ(ToMilliseconds(read.Get().Exif.DateTimeOriginal),
            ToMilliseconds(*EncodeDateTime({2019, 1, 2, 3, 4, 5, 120})));
  const auto plan = PlanHeifDates(source, testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  // The plan is applied to a copy because source still reads from bytes.
  Bytes patched = bytes;
  ASSERT_TRUE(ApplyPatchPlan(patched, plan.Get()));
  const auto again = ReadHeifDates(TMemoryByteSource(patched));
  ASSERT_TRUE(again.Ok());
  // The full moment comes back, milliseconds included, so the sub-second text was replaced too. A
  // TIFF entry holds four value bytes itself, enough for 005 and its zero where 12 stood.
  EXPECT_EQ(ToMilliseconds(again.Get().Exif.DateTimeOriginal),
            ToMilliseconds(testing::ToolTestDate()));
  // Without a sub-second tag the 5 ms are lost and the whole second remains.
  EXPECT_EQ(ToMilliseconds(again.Get().Exif.DateTime), ToMilliseconds(testing::ToolTestDate()) - 5);
  ASSERT_TRUE(again.Get().Xmp.Dates.DateTimeOriginal);
  // The packet's text had no fraction, so reading 5 ms back shows that it grew into the padding.
  EXPECT_EQ(again.Get().Xmp.Dates.DateTimeOriginal->Wall, (CalendarTime{2021, 7, 4, 9, 15, 0, 5}));
}

// The same files with the reader's and the planner's optional arguments, which spare work: how
// much XMP to read, and dates that were read already.
TEST_P(HeifLayouts, ShortcutsAgree) {
  testing::ExpectShortcutsAgree(
      testing::ComposeHeif({ExifItem(GetParam().exif_splits), XmpItem()}, GetParam().layout),
      [](const TByteSource& file, TXmpRead xmp) { return ReadHeifDates(file, xmp); },
      [](const TByteSource& file, const std::optional<TImageDates>& as_read) {
        return PlanHeifDates(file, testing::ToolTestDate(), as_read);
      });
}

INSTANTIATE_TEST_SUITE_P(Layouts, HeifLayouts, ::testing::ValuesIn(kLayouts), testing::CaseName());

// An independent reader checks the patch here. The extents lie in reverse order with filler
// between them, so a date that crosses a cut has its two parts in separate places, and a plan that
// wrote it as one run would damage other bytes.
TEST(HeifSplitItem, ExiftoolReadsTheDatesPatchedAcrossExtents) {
  if (!testing::HaveTools({"exiftool"})) GTEST_SKIP() << "exiftool";
  const stampwise::testing::TempDir dir;
  const Bytes bytes = testing::ComposeHeif({ExifItem({12, 60, 100}), XmpItem()});
  testing::WriteBytes(dir / "split.heic", bytes);
  const auto before = testing::ExiftoolTimes(dir / "split.heic");
  // Shows that exiftool can follow the composed extents at all, before anything is patched.
  ASSERT_EQ(before.at("IFD0:ModifyDate"), "2019:01:02 03:04:07");
  const auto plan = PlanHeifDates(TMemoryByteSource(bytes), testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  const auto patched = testing::ApplyToCopy(dir / "split.heic", plan.Get(), "patched.heic");
  EXPECT_EQ(testing::ExiftoolTimes(patched), testing::ExpectedImageTimes(before));
}

// The XMP item beside it is sound, so a failure can only come from the Exif item or the layout.
Bytes WithExif(HeifComposedItem exif, const HeifLayout& layout = {}) {
  return testing::ComposeHeif({std::move(exif), XmpItem()}, layout);
}

// Each case builds its file when the test runs and names the kind of failure expected. Unsupported
// stands for valid files that the planner does not write to, NoRoom for values that do not fit and
// Damaged for files that contradict themselves.
const testing::PlanFailureCase kHeifFailures[] = {
    {"exif_in_idat",
     [] {
       HeifComposedItem exif = ExifItem();
       exif.construction = 1;
       return WithExif(exif);
     },
     TFormatFailureKind::Unsupported},
    {"exif_made_from_items",
     [] {
       HeifComposedItem exif = ExifItem();
       // The bytes are in mdat all the same; only the method field differs, so the planner has to
       // go by that field.
       exif.construction = 2;
       return WithExif(exif);
     },
     TFormatFailureKind::Unsupported},
    {"exif_in_another_file",
     [] {
       HeifComposedItem exif = ExifItem();
       // Reference 0 means this file; any other value points to an entry for data held elsewhere.
       exif.data_reference = 1;
       return WithExif(exif);
     },
     TFormatFailureKind::Unsupported},
    {"exif_protected",
     [] {
       HeifComposedItem exif = ExifItem();
       exif.protection = 1;
       return WithExif(exif);
     },
     TFormatFailureKind::Unsupported},
    {"xmp_compressed",
     [] {
       HeifComposedItem xmp = XmpItem();
       // The data itself is left uncompressed, so the refusal must come from the declared
       // encoding.
       xmp.content_encoding = "deflate";
       return testing::ComposeHeif({ExifItem(), xmp});
     },
     TFormatFailureKind::Unsupported},
    {"xmp_without_room",
     [] {
       // Differs from the layout tests only in the padding, 0 instead of 40.
       return testing::ComposeHeif({ExifItem(), XmpItem(0)});
     },
     TFormatFailureKind::NoRoom},
    // 19 bytes of text without the zero byte: the new value needs 20, and the item cannot grow.
    {"exif_date_without_room",
     [] {
       testing::TiffComposer tiff(TEndianness::BigEndian);
       tiff.Ascii(0, kTagDateTime, "2019:01:02 03:04:07", false);
       HeifComposedItem exif = ExifItem();
       exif.data = testing::ExifItemData(tiff.Build());
       return WithExif(exif);
     },
     TFormatFailureKind::NoRoom},
    {"iloc_version_3",
     [] {
       // The composer writes version 3 with the field widths of version 2, so only the version
       // number is new.
       return WithExif(ExifItem(), {3, 4, 4, 0, 2});
     },
     TFormatFailureKind::Unsupported},
    {"extent_past_the_end",
     [] {
       Bytes bytes = WithExif(ExifItem());
       // The Exif item is last in mdat, so the cut takes the 3 filler bytes and the last 27 bytes
       // of its data.
       bytes.resize(bytes.size() - 30);
       // The mdat box, last, now runs to the end of the file, so that only the extent is wrong.
       const Bytes type = testing::ToBytes("mdat");
       const auto mdat = std::search(bytes.begin(), bytes.end(), type.begin(), type.end());
       // The four bytes before the type are the box size, and a size of 0 means that the box runs
       // to the end of the file.
       std::fill(mdat - 4, mdat, 0);
       return bytes;
     },
     TFormatFailureKind::Damaged},
    {"exif_offset_past_its_item",
     [] {
       HeifComposedItem exif = ExifItem();
       // This is the low byte of the offset field: 200 in place of 6 puts the TIFF structure at
       // byte 4 + 200 = 204.
       exif.data[3] = 200;
       return WithExif(exif);
     },
     TFormatFailureKind::Damaged},
    {"no_heif_brand",
     [] {
       HeifLayout layout;
       // With this brand the composer also leaves out the compatible brands, so nothing in ftyp
       // names HEIF.
       layout.brand = "isom";
       return WithExif(ExifItem(), layout);
     },
     TFormatFailureKind::NotThisFormat},
};

class HeifFailures : public ::testing::TestWithParam<testing::PlanFailureCase> {};

TEST_P(HeifFailures, FailWithTheirKind) {
  testing::ExpectPlanFailure(GetParam(), [](const TByteSource& file) {
    return PlanHeifDates(file, testing::ToolTestDate());
  });
}

// Failing files go through the shortcuts as well, so that these cannot hide or change a failure.
TEST_P(HeifFailures, ShortcutsAgree) {
  testing::ExpectShortcutsAgree(
      GetParam().make(),
      [](const TByteSource& file, TXmpRead xmp) { return ReadHeifDates(file, xmp); },
      [](const TByteSource& file, const std::optional<TImageDates>& as_read) {
        return PlanHeifDates(file, testing::ToolTestDate(), as_read);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, HeifFailures, ::testing::ValuesIn(kHeifFailures),
                         testing::CaseName());

// The first item information versions have no item types: every item is a MIME item.
TEST(HeifDates, AnXmpItemOfTheFirstItemInformationVersionIsRead) {
  // Version 1 entries have a content type but no item type, so the XMP item can be found by its
  // content type only.
  HeifLayout layout;
  layout.infe_version = 1;
  const Bytes bytes = testing::ComposeHeif({XmpItem()}, layout);
  const auto read = ReadHeifDates(TMemoryByteSource(bytes));
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  EXPECT_FALSE(read.Get().HasExifBlock);
  ASSERT_TRUE(read.Get().Xmp.Dates.DateTimeOriginal);
  EXPECT_EQ(read.Get().Xmp.Dates.DateTimeOriginal->Wall.year, 2019);
}

// The same file is Unsupported for the planner in the failure cases above; a date that cannot be
// changed can still be shown.
TEST(HeifDates, AnExifItemInIdatIsReadButNotPatched) {
  HeifComposedItem exif = ExifItem();
  exif.construction = 1;
  const Bytes bytes = WithExif(exif);
  const auto read = ReadHeifDates(TMemoryByteSource(bytes));
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  EXPECT_FALSE(read.Get().Exif.DateTime.MissingOrInvalid());
}

TEST(HeifDates, AnImageWithoutMetadataItemsHasNoDatesAndNothingToPlan) {
  HeifComposedItem image;
  image.type = "hvc1";
  // Parentheses matter: this is 40 bytes of 0x11, while braces would make a list of two bytes.
  image.data = Bytes(40, 0x11);
  const Bytes bytes = testing::ComposeHeif({image});
  const auto read = ReadHeifDates(TMemoryByteSource(bytes));
  ASSERT_TRUE(read.Ok());
  EXPECT_FALSE(read.Get().HasExifBlock);
  EXPECT_FALSE(read.Get().Xmp.Found);
  const auto plan = PlanHeifDates(TMemoryByteSource(bytes), testing::ToolTestDate());
  // Nothing to write is a success with an empty plan, not a failure.
  ASSERT_TRUE(plan.Ok());
  EXPECT_TRUE(plan.Get().empty());
}

}  // namespace
}  // namespace stampwise
