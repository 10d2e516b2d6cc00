// PNG: the eXIf chunk and the XMP iTXt chunk of images that ImageMagick and exiftool make are
// patched in place with their CRCs, read back and validated by exiftool, the pixels unchanged.
#include "photo/png_chunks.h"

#include <gtest/gtest.h>

#include "composer.h"
#include "external_tools.h"
#include "plan_cases.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::Quoted;
using testing::RunTool;

// The single quotes keep the space inside each date within one argument when this text becomes
// part of exiftool's command line. DateTimeDigitized is set in the XMP packet alone, so a test
// that finds it there knows that the packet was read and not the Exif block.
constexpr const char* kDates =
    "-DateTimeOriginal='2019:01:02 03:04:05' -ModifyDate='2019:01:02 03:04:07' "
    "-SubSecTimeOriginal=12 -XMP-exif:DateTimeOriginal='2019:01:02 03:04:05' "
    "-XMP-exif:DateTimeDigitized='2019:01:02 03:04:06'";

// The chunks of a PNG stream: each one's bytes with length, type and CRC.
std::vector<Bytes> SplitChunks(const Bytes& png) {
  std::vector<Bytes> chunks;
  // The walk starts behind the 8 signature bytes. Each chunk takes 12 bytes besides its data:
  // length, type and CRC, 4 each. An IEND without data is exactly 12 bytes long, so the condition
  // has to accept at + 12 == size or the last chunk would be lost.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = ReadU32(std::span(png).subspan(at), TEndianness::BigEndian);
    chunks.emplace_back(png.begin() + static_cast<std::ptrdiff_t>(at),
                        png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
    at += 12 + length;
  }
  return chunks;
}

Bytes JoinChunks(const std::vector<Bytes>& chunks) {
  // SplitChunks leaves the signature out, so it is put back here. The chunks carry their own
  // length and CRC, and neither depends on the place in the file, so reordered chunks need no new
  // CRCs.
  Bytes png(kPngSignature.begin(), kPngSignature.end());
  for (const Bytes& chunk : chunks) png.insert(png.end(), chunk.begin(), chunk.end());
  return png;
}

std::string ChunkType(const Bytes& chunk) {
  return std::string(chunk.begin() + 4, chunk.begin() + 8);
}

// Places the eXIf chunk right before IEND, after the image data, where PNG allows it too.
Bytes ExifAfterImageData(const Bytes& png) {
  std::vector<Bytes> chunks = SplitChunks(png);
  // Needs an image that has an eXIf chunk, as the one made with kDates does; the iterator is used
  // without a test for the end.
  const auto exif = std::find_if(chunks.begin(), chunks.end(),
                                 [](const Bytes& chunk) { return ChunkType(chunk) == "eXIf"; });
  // The chunk is copied before the erase, which would invalidate a reference to it. After that,
  // end() - 1 points at IEND, the last chunk of a PNG, so the insertion lands right before it.
  const Bytes moved = *exif;
  chunks.erase(exif);
  chunks.insert(chunks.end() - 1, moved);
  return JoinChunks(chunks);
}

struct PngToolFixture {
  const char* name;
  Bytes (*arrange)(const Bytes&);
};

const PngToolFixture kPngToolFixtures[] = {
    {"as_exiftool_writes_it", [](const Bytes& png) { return png; }},
    {"exif_after_the_image_data", ExifAfterImageData},
};

class PngTools : public ::testing::TestWithParam<PngToolFixture> {
 protected:
  void SetUp() override {
    if (!testing::HaveTools({"exiftool", "convert"})) GTEST_SKIP() << "exiftool or ImageMagick";
  }
  std::filesystem::path Make(const std::string& dates) {
    // gtest builds a new fixture for each test, so the fixed name made.png lies in that test's own
    // directory. With -overwrite_original exiftool leaves no backup copy beside it.
    auto file = dir_ / "made.png";
    RunTool("convert -size 6x4 gradient:green-yellow " + Quoted(file));
    RunTool("exiftool -q -q -overwrite_original " + dates + " " + Quoted(file));
    return file;
  }
  stampwise::testing::TempDir dir_;
};

TEST_P(PngTools, DatesAndCrcsWrittenInPlaceAreReadBackAndValid) {
  const auto file = dir_ / "photo.png";
  testing::WriteBytes(file, GetParam().arrange(testing::ReadBytes(Make(kDates))));
  const auto before = testing::ExiftoolTimes(file);
  ASSERT_EQ(before.at("ExifIFD:DateTimeOriginal"), "2019:01:02 03:04:05");
  const Bytes bytes = testing::ReadBytes(file);
  const TMemoryByteSource source(bytes);
  const auto read = ReadPngDates(source);
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  // SubSecTimeOriginal is a decimal fraction of the second, not a count of milliseconds: the text
  // 12 means 0.12 s, so 120 ms are expected.
  EXPECT_EQ(ToMilliseconds(read.Get().Exif.DateTimeOriginal),
            ToMilliseconds(*EncodeDateTime({2019, 1, 2, 3, 4, 5, 120})));
  ASSERT_TRUE(read.Get().Xmp.Dates.DateTimeDigitized);

  const auto plan = PlanPngDates(source, testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  const auto patched = testing::ApplyToCopy(file, plan.Get(), "patched.png");
  // Whole maps of tags are compared, so a tag that appeared or vanished through the patch fails
  // the test just as a wrong date does.
  EXPECT_EQ(testing::ExiftoolTimes(patched), testing::ExpectedImageTimes(before));
  const auto validate = [](const std::filesystem::path& png) {
    return RunTool("exiftool -q -q -validate -warning -a -s -s -s " + Quoted(png));
  };
  // Comparing with the unpatched file lets exiftool have complaints about the made image itself,
  // as long as the patch adds none. The next check is still needed, since a CRC warning present in
  // both outputs would pass the comparison.
  EXPECT_EQ(validate(patched), validate(file));
  EXPECT_EQ(validate(patched).find("CRC"), std::string::npos);
  EXPECT_EQ(testing::DecodedPixels(patched), testing::DecodedPixels(file));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngTools, ::testing::ValuesIn(kPngToolFixtures),
                         testing::CaseName());

// Uses the parameterized fixture for its SetUp and Make in a plain TEST_F. GetParam must not be
// called here, because gtest gives such a test no parameter.
TEST_F(PngTools, AnImageWithoutExifKeepsNone) {
  const Bytes bytes = testing::ReadBytes(Make("-XMP-exif:DateTimeOriginal='2019:01:02 03:04:05'"));
  const auto read = ReadPngDates(TMemoryByteSource(bytes));
  ASSERT_TRUE(read.Ok());
  EXPECT_FALSE(read.Get().HasExifBlock);
  EXPECT_TRUE(read.Get().Xmp.Dates.DateTimeOriginal);
  const auto plan = PlanPngDates(TMemoryByteSource(bytes), testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok());
  // The XMP packet does hold a date, as the read has just shown, yet without an eXIf block the
  // plan is expected to succeed and write nothing.
  EXPECT_TRUE(plan.Get().empty());
}

// A PNG of one white pixel with the given chunks in front of its image data.
Bytes PngWith(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  const auto chunk = [](const std::string& type, const Bytes& data) {
    // The length field counts the data alone, while the CRC covers type and data. With n bytes of
    // data, the type is at 4, the data at 8 and the CRC at 8 + n.
    Bytes out(12 + data.size());
    PutU32(out.data(), static_cast<std::uint32_t>(data.size()), TEndianness::BigEndian);
    PutU32(out.data() + 4, FourCC(type), TEndianness::BigEndian);
    std::copy(data.begin(), data.end(), out.begin() + 8);
    PutU32(out.data() + 8 + data.size(), PngChunkCrc(FourCC(type), data), TEndianness::BigEndian);
    return out;
  };
  // IHDR has 13 bytes of data and so takes 25 in the file. The failure cases below compute their
  // offsets from that: the first given chunk starts at 8 + 25 = 33.
  std::vector<Bytes> all = {chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0})};
  for (const auto& [type, data] : chunks) all.push_back(chunk(type, data));
  all.push_back(chunk("IDAT", {0x78, 0x9C, 0x63, 0xF8, 0x0F, 0x00, 0x01, 0x01, 0x01, 0x00}));
  all.push_back(chunk("IEND", {}));
  return JoinChunks(all);
}

// Directory 0 holds nothing but the pointer to the Exif directory, so the block has a single date
// and a plan has one value to write in it.
Bytes DatedTiff() {
  testing::TiffComposer tiff;
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2019:01:02 03:04:05");
  return tiff.Build();
}

// Builds the data of an iTXt chunk: the keyword and its NUL, the compression flag, the method, and
// two NULs that end an empty language tag and an empty translated keyword. The padding decides
// whether a new packet fits: the tests plan successfully with 40 and expect NoRoom with 0.
Bytes XmpText(std::uint8_t compression, std::size_t padding) {
  Bytes text = testing::ToBytes(std::string(kPngXmpKeyword) + '\0');
  text.insert(text.end(), {compression, 0, 0, 0});
  const Bytes packet = testing::ToBytes(
      testing::XmpPacket("exif:DateTimeOriginal=\"2019-01-02T03:04:05\"", "", padding));
  text.insert(text.end(), packet.begin(), packet.end());
  return text;
}

const testing::PlanFailureCase kPngFailures[] = {
    {"exif_crc_wrong",
     [] {
       Bytes png = PngWith({{"eXIf", DatedTiff()}});
       // Skips the signature (8), IHDR (25), the length and type of eXIf (8) and its data, which
       // leads to the first byte of its CRC. Flipping one bit there leaves the data intact, so the
       // mismatch alone must cause the failure.
       png[8 + 25 + 8 + DatedTiff().size()] ^= 1;
       return png;
     },
     TFormatFailureKind::Damaged},
    {"exif_chunk_past_the_end",
     [] {
       Bytes png = PngWith({{"eXIf", DatedTiff()}});
       // Leaves 30 bytes of the eXIf chunk, 22 of them data, while its length field still promises
       // the whole block.
       png.resize(8 + 25 + 30);
       return png;
     },
     TFormatFailureKind::Damaged},
    {"compressed_xmp",
     [] {
       return PngWith({{"eXIf", DatedTiff()}, {"iTXt", XmpText(1, 40)}});
     },
     TFormatFailureKind::Unsupported},
    {"xmp_without_room",
     [] {
       return PngWith({{"eXIf", DatedTiff()}, {"iTXt", XmpText(0, 0)}});
     },
     TFormatFailureKind::NoRoom},
    {"exif_not_tiff",
     [] {
       // PngWith computes a matching CRC for this text, so the refusal has to come from the
       // contents and not from the checksum.
       return PngWith({{"eXIf", testing::ToBytes("not a TIFF block")}});
     },
     TFormatFailureKind::Damaged},
    {"jpeg_named_png", [] { return Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0, 2, 0, 0, 0, 0}; },
     TFormatFailureKind::NotThisFormat},
};

class PngFailures : public ::testing::TestWithParam<testing::PlanFailureCase> {};

TEST_P(PngFailures, FailWithTheirKind) {
  testing::ExpectPlanFailure(GetParam(), [](const TByteSource& file) {
    return PlanPngDates(file, testing::ToolTestDate());
  });
}

// Runs the same damaged files through the quick paths. Where the read itself fails, the comparison
// ends with the kind of failure; where it succeeds, the plans with and without the dates already
// read are compared as well.
TEST_P(PngFailures, ShortcutsAgree) {
  testing::ExpectShortcutsAgree(
      GetParam().make(),
      [](const TByteSource& file, TXmpRead xmp) { return ReadPngDates(file, xmp); },
      [](const TByteSource& file, const std::optional<TImageDates>& as_read) {
        return PlanPngDates(file, testing::ToolTestDate(), as_read);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, PngFailures, ::testing::ValuesIn(kPngFailures),
                         testing::CaseName());

TEST(PngDates, OtherTextChunksAreLeftUnreadAndUnchecked) {
  // The five NULs end the keyword, give compression flag and method as 0, and end the two empty
  // strings that come before the text.
  Bytes other = testing::ToBytes(std::string("Comment") + '\0' + '\0' + '\0' + '\0' + '\0' + "hi");
  Bytes png = PngWith({{"iTXt", other}, {"eXIf", DatedTiff()}, {"iTXt", XmpText(0, 40)}});
  png[8 + 25 + 8 + other.size()] ^= 1;  // the comment's CRC
  const auto plan = PlanPngDates(TMemoryByteSource(png), testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  // The date value and the CRC of eXIf, the packet and the CRC of the XMP chunk.
  EXPECT_EQ(plan.Get().size(), 4u);
}

}  // namespace
}  // namespace stampwise
