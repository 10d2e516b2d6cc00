// TIFF and TIFF-based raw files: dates that exiftool wrote are patched in place and read back by
// exiftool, the image data untouched; what cannot be patched at equal length fails cleanly.
#include "photo/tiff_file_dates.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "composer.h"
#include "external_tools.h"
#include "photo/field_types.h"
#include "plan_cases.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::Quoted;
using testing::RunTool;
using testing::TiffComposer;

// The three dates differ in their seconds, 5, 6 and 7, so a value read from the wrong tag shows.
// The fractions are decimal: 12 is read back as 120 ms and 3 as 300 ms.
constexpr const char* kSetDates =
    "-DateTimeOriginal='2019:01:02 03:04:05' -CreateDate='2019:01:02 03:04:06' "
    "-ModifyDate='2019:01:02 03:04:07' -SubSecTimeOriginal=12 -SubSecTime=3 "
    "-XMP-exif:DateTimeOriginal='2019:01:02 03:04:05' "
    "-XMP-exif:DateTimeDigitized='2019:01:02 03:04:06' -XMP-tiff:DateTime='2019:01:02 03:04:07'";

struct ToolFixture {
  const char* name;
  const char* make;  // ImageMagick's options for the 4-by-4 TIFF
  const char* extension;
  const char* magic;      // written over the header's number after exiftool, or empty
  const char* more = "";  // more exiftool options
};

const ToolFixture kToolFixtures[] = {
    {"little_endian_tiff", "", ".tif", ""},
    {"big_endian_tiff", "-define tiff:endian=msb", ".tiff", ""},
    {"tiled_tiff", "-define tiff:tile-geometry=16x16 -size 32x32", ".tif", ""},
    {"dng", "", ".dng", ""},
    {"orf", "", ".orf", "RO"},
    // exiftool shows no IFD0 dates of a Panasonic file: leave none there to be shown.
    {"rw2", "", ".rw2", "U", "-IFD0:ModifyDate="},
};

class TiffFileTools : public ::testing::TestWithParam<ToolFixture> {
 protected:
  void SetUp() override {
    if (!testing::HaveTools({"exiftool", "convert"})) GTEST_SKIP() << "exiftool or ImageMagick";
  }
  stampwise::testing::TempDir dir_;
};

TEST_P(TiffFileTools, DatesWrittenInPlaceAreReadBack) {
  const ToolFixture& fixture = GetParam();
  const auto file = dir_ / (std::string("photo") + fixture.extension);
  const auto tiff = dir_ / "made.tif";
  // The fixture's options follow -size 4x4, so the -size 32x32 of the tiled row replaces it, which
  // gives four tiles of 16 by 16.
  RunTool(std::string("convert -size 4x4 ") + fixture.make + " xc:red -depth 8 " + Quoted(tiff));
  // The tags are written while the file is still a plain .tif. The header number and the final
  // extension come afterwards, so exiftool does its writing on an ordinary TIFF in each row.
  RunTool(std::string("exiftool -q -overwrite_original ") + kSetDates +
          (std::string(fixture.extension) == ".dng" ? " -DNGVersion=1.4.0.0 " : " ") +
          fixture.more + " " + Quoted(tiff));
  Bytes bytes = testing::ReadBytes(tiff);
  const std::string magic = fixture.magic;
  if (!magic.empty()) {
    // Bytes 0 and 1 give the byte order and stay; bytes 2 and 3 hold the number, 42 in a plain
    // TIFF. RO fills both, while the single U is followed by a 0.
    bytes[2] = static_cast<std::uint8_t>(magic[0]);
    bytes[3] = magic.size() > 1 ? static_cast<std::uint8_t>(magic[1]) : 0;
  }
  testing::WriteBytes(file, bytes);
  const auto before = testing::ExiftoolTimes(file);
  ASSERT_TRUE(before.count("ExifIFD:DateTimeOriginal")) << fixture.name;

  const TMemoryByteSource source(bytes);
  const auto read = ReadTiffFileDates(source);
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  EXPECT_EQ(ToMilliseconds(read.Get().Exif.DateTimeOriginal),
            ToMilliseconds(*EncodeDateTime({2019, 1, 2, 3, 4, 5, 120})));
  // The rw2 row had its ModifyDate removed, so the value is checked just where exiftool showed it
  // before the patch.
  if (before.count("IFD0:ModifyDate")) {
    EXPECT_EQ(ToMilliseconds(read.Get().Exif.DateTime),
              ToMilliseconds(*EncodeDateTime({2019, 1, 2, 3, 4, 7, 300})));
  }
  ASSERT_TRUE(read.Get().Xmp.Parsed);
  ASSERT_TRUE(read.Get().Xmp.Dates.DateTimeDigitized);
  EXPECT_EQ(read.Get().Xmp.Dates.DateTimeDigitized->Wall.second, 6);

  const auto plan = PlanTiffFileDates(source, testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  // The ranges come from exiftool and not from the code under test, so a mistake in the planner's
  // own reading of the strips or tiles cannot hide itself. They are read again from the patched
  // copy to show that the offsets did not change.
  EXPECT_TRUE(testing::PlanAvoids(plan.Get(), testing::ExiftoolImageDataRanges(file)));
  const auto patched =
      testing::ApplyToCopy(file, plan.Get(), "patched" + file.extension().string());
  EXPECT_EQ(testing::ExiftoolTimes(patched), testing::ExpectedImageTimes(before));
  EXPECT_EQ(testing::ExiftoolImageDataRanges(patched), testing::ExiftoolImageDataRanges(file));
  // Pixels are decoded for the plain TIFF rows. The rows with another header number and the .dng
  // row rest on the range checks above.
  if (magic.empty() && std::string(fixture.extension) != ".dng") {
    EXPECT_EQ(testing::DecodedPixels(patched), testing::DecodedPixels(file));
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TiffFileTools, ::testing::ValuesIn(kToolFixtures),
                         testing::CaseName());

// A Canon CR2: the TIFF header, then "CR", its version and the raw image's directory offset,
// so that IFD0 starts at 16.
Bytes Cr2File() {
  TiffComposer tiff(TEndianness::SmallEndian);
  // IFD0 at 16 leaves bytes 8 to 15 free between the 8-byte TIFF header and the directory. The CR2
  // header is copied into that gap after Build, so no offset in the file has to change.
  tiff.PlaceAt(0, 16);
  tiff.Ascii(0, kTagDateTime, "2019:01:02 03:04:07");
  const int exif = tiff.AddDirectory();
  tiff.PlaceAt(exif, 400);
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2019:01:02 03:04:05");
  tiff.Ascii(exif, kTagDateTimeDigitized, "2019:01:02 03:04:06");
  Bytes bytes = tiff.Build();
  const Bytes header = {'C', 'R', 2, 0, 0, 0, 0, 0};
  std::copy(header.begin(), header.end(), bytes.begin() + 8);
  return bytes;
}

TEST(TiffFileCr2, TheExtraHeaderIsLeftAndTheDatesReadBack) {
  if (!testing::HaveTools({"exiftool"})) GTEST_SKIP() << "exiftool";
  const stampwise::testing::TempDir dir;
  const Bytes bytes = Cr2File();
  testing::WriteBytes(dir / "photo.cr2", bytes);
  const auto before = testing::ExiftoolTimes(dir / "photo.cr2");
  ASSERT_EQ(before.at("ExifIFD:CreateDate"), "2019:01:02 03:04:06");
  const auto plan = PlanTiffFileDates(TMemoryByteSource(bytes), testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  EXPECT_TRUE(testing::PlanAvoids(plan.Get(), {{8, 8}}));
  const auto patched = testing::ApplyToCopy(dir / "photo.cr2", plan.Get(), "patched.cr2");
  EXPECT_EQ(testing::ExiftoolTimes(patched), testing::ExpectedImageTimes(before));
}

// Adds the dates to a composer that the caller may already have given other entries in directory
// 0, then builds the file. With terminated false the IFD0 date has its 19 characters and no NUL;
// the Exif date keeps its terminator either way.
Bytes WithDates(TiffComposer& tiff, bool terminated) {
  tiff.Ascii(0, kTagDateTime, "2019:01:02 03:04:07", terminated);
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2019:01:02 03:04:05");
  return tiff.Build();
}

const testing::PlanFailureCase kFailingCases[] = {
    // 20 bytes are needed, 19 are there.
    {"date_without_terminator",
     [] {
       TiffComposer tiff;
       return WithDates(tiff, false);
     },
     TFormatFailureKind::NoRoom},
    {"xmp_packet_without_room",
     [] {
       TiffComposer tiff;
       // The packet is well formed and holds a date to change, but has no padding, so it fails for
       // lack of room and not as damaged.
       tiff.Undefined(0, kTagXmp,
                      testing::ToBytes(testing::XmpPacket(
                          "exif:DateTimeOriginal=\"2019-01-02T03:04:05\"", "", 0)));
       return WithDates(tiff, true);
     },
     TFormatFailureKind::NoRoom},
    {"two_dates_in_the_same_bytes",
     [] {
       TiffComposer tiff;
       // Both entries are made to point at offset 200. Their texts are equal, so the file reads
       // without a contradiction, but two patches would land on the same bytes, and the plan has
       // to refuse that.
       tiff.Ascii(0, kTagDateTime, "2019:01:02 03:04:07").fixed_offset = 200;
       const int exif = tiff.AddDirectory();
       tiff.Pointer(0, kTagExifPointer, exif);
       tiff.Ascii(exif, kTagDateTimeOriginal, "2019:01:02 03:04:07").fixed_offset = 200;
       return tiff.Build();
     },
     TFormatFailureKind::Damaged},
    // The image data of a file cut short, or one that claims the bytes of a date.
    {"strips_past_the_end",
     [] {
       TiffComposer tiff;
       tiff.Long(0, kTagStripOffsets, 8);
       // The strip claims 1 MiB from offset 8 on, far more than the small file holds.
       tiff.Long(0, kTagStripByteCounts, 1u << 20);
       return WithDates(tiff, true);
     },
     TFormatFailureKind::Damaged},
    {"a_date_in_the_strip",
     [] {
       const auto build = [](std::uint32_t count) {
         TiffComposer tiff;
         tiff.Long(0, kTagStripOffsets, 0);
         tiff.Long(0, kTagStripByteCounts, count);
         return WithDates(tiff, true);
       };
       // The strip covers the whole file, the dates among it.
       return build(static_cast<std::uint32_t>(build(0).size()));
     },
     TFormatFailureKind::Damaged},
    {"bad_xmp_packet",
     [] {
       TiffComposer tiff;
       tiff.Undefined(0, kTagXmp, testing::ToBytes("<x:xmpmeta><unclosed"));
       return WithDates(tiff, true);
     },
     TFormatFailureKind::Damaged},
    {"big_tiff", [] { return Bytes{'I', 'I', 43, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; },
     TFormatFailureKind::Unsupported},
    {"header_cut_short", [] { return Bytes{'M', 'M', 0, 42, 0, 0}; }, TFormatFailureKind::Damaged},
    {"png_named_tif", [] { return testing::ToBytes("\x89PNG\r\n\x1a\n...."); },
     TFormatFailureKind::NotThisFormat},
};

class TiffFileFailures : public ::testing::TestWithParam<testing::PlanFailureCase> {};

TEST_P(TiffFileFailures, FailWithTheirKind) {
  testing::ExpectPlanFailure(GetParam(), [](const TByteSource& file) {
    return PlanTiffFileDates(file, testing::ToolTestDate());
  });
}

// A packet that cannot be parsed is where the quick read could differ from the full one, as it
// never parses the packet. Both must still agree on success or failure, so a change to the error
// handling of one read has to be made in the other.
TEST_P(TiffFileFailures, ShortcutsAgree) {
  testing::ExpectShortcutsAgree(
      GetParam().make(),
      [](const TByteSource& file, TXmpRead xmp) { return ReadTiffFileDates(file, xmp); },
      [](const TByteSource& file, const std::optional<TImageDates>& as_read) {
        return PlanTiffFileDates(file, testing::ToolTestDate(), as_read);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, TiffFileFailures, ::testing::ValuesIn(kFailingCases),
                         testing::CaseName());

TEST(TiffFileDates, OnlyPresentValuesAreWrittenAndNothingIsAdded) {
  TiffComposer tiff(TEndianness::BigEndian);
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2019:01:02 03:04:05");
  const Bytes bytes = tiff.Build();
  const TMemoryByteSource source(bytes);
  const auto plan = PlanTiffFileDates(source, testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok());
  // One patch for the one date present. The new date has a fraction of 5 ms, but the file has no
  // sub-second tag to hold it, and none may be added: the value stays at 19 characters and a NUL,
  // 20 bytes as before.
  ASSERT_EQ(plan.Get().size(), 1u);
  EXPECT_EQ(plan.Get()[0].Bytes, testing::ToBytes(std::string("2021:07:04 09:15:00") + '\0'));
  Bytes patched = bytes;
  ASSERT_TRUE(ApplyPatchPlan(patched, plan.Get()));
  const auto read = ReadTiffFileDates(TMemoryByteSource(patched));
  ASSERT_TRUE(read.Ok());
  // Read again after the patch, the tags that were missing must still be missing, which shows that
  // the new date was not spread to them.
  EXPECT_TRUE(read.Get().Exif.DateTime.MissingOrInvalid());
  EXPECT_TRUE(read.Get().Exif.DateTimeDigitized.MissingOrInvalid());
  EXPECT_FALSE(read.Get().Xmp.Found);
}

// Counts the bytes read inside a range of the file.
class RangeWatchingSource final : public TByteSource {
 public:
  RangeWatchingSource(const Bytes& bytes, std::uint64_t begin, std::uint64_t end)
      : memory_(bytes), begin_(begin), end_(end) {}
  std::uint64_t Size() const override { return memory_.Size(); }
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override {
    // Clips the read to the watched range, whose end is exclusive. With a range of 100 to 200, a
    // read of 20 bytes at 90 is clipped to 100 to 110 and counts 10; one that ends at or before
    // 100 gives from >= to and counts nothing, which also keeps the unsigned subtraction from
    // wrapping.
    const std::uint64_t from = std::max(offset, begin_);
    const std::uint64_t to = std::min(offset + into.size(), end_);
    if (from < to) read_inside_ += to - from;
    return memory_.ReadAt(offset, into);
  }
  std::uint64_t ReadInside() const { return read_inside_; }

 private:
  TMemoryByteSource memory_;
  std::uint64_t begin_;
  std::uint64_t end_;
  // Mutable because ReadAt is const in the interface and still has to count.
  mutable std::uint64_t read_inside_ = 0;
};

TEST(TiffFileDates, OtherValuesAndTheImageDataAreNotRead) {
  TiffComposer tiff;
  tiff.Ascii(0, kTagDateTime, "2019:01:02 03:04:07");
  const Bytes profile(200000, 0x3C);
  tiff.Undefined(0, 34675, profile);  // an ICC profile, among IFD0's values
  Bytes bytes = tiff.Build();
  // The composer chooses where the value goes, so its place is found by searching the built file
  // for it.
  const auto found = std::search(bytes.begin(), bytes.end(), profile.begin(), profile.end());
  const auto begin = static_cast<std::uint64_t>(found - bytes.begin());
  const RangeWatchingSource source(bytes, begin, begin + profile.size());
  const auto plan = PlanTiffFileDates(source, testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  // Checked together with the count of bytes: a plan that gave up early would also read nothing of
  // the profile, but it would not hold the patch for the date.
  EXPECT_EQ(plan.Get().size(), 1u);
  EXPECT_EQ(source.ReadInside(), 0u);
}

// Reads nothing, so that a failing disk shows as its own kind.
class BrokenSource final : public TByteSource {
 public:
  // The size is large enough for a header, so the failure must come from the refused read. A file
  // that is really too short is a different case and counts as Damaged.
  [[nodiscard]] std::uint64_t Size() const override { return 4096; }
  [[nodiscard]] bool ReadAt(std::uint64_t, std::span<std::uint8_t>) const override { return false; }
};

TEST(TiffFileDates, ASourceThatCannotReadIsUnreadable) {
  const auto read = ReadTiffFileDates(BrokenSource());
  ASSERT_FALSE(read.Ok());
  EXPECT_EQ(read.Failure().Kind, TFormatFailureKind::Unreadable);
}

}  // namespace
}  // namespace stampwise
