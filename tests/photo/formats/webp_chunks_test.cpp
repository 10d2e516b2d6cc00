// WebP: the EXIF and XMP chunks of images that cwebp and exiftool make are patched in place and
// read back by exiftool, the decoded image unchanged; damaged files fail cleanly.
#include "photo/webp_chunks.h"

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

// The quotes keep values with spaces together. No EXIF DateTime is set, so the test can expect it
// to be missing. SubSecTimeDigitized=5 is a decimal fraction: it adds 500 ms to the digitized
// time, not 5 ms.
constexpr const char* kDates =
    "-DateTimeOriginal='2019:01:02 03:04:05' -CreateDate='2019:01:02 03:04:06' "
    "-SubSecTimeDigitized=5 -XMP-exif:DateTimeOriginal='2019:01:02 03:04:05' "
    "-XMP-exif:DateTimeDigitized='2019:01:02 03:04:06'";

struct WebpToolFixture {
  const char* name;
  const char* cwebp;
};

const WebpToolFixture kWebpToolFixtures[] = {
    {"lossy", "-q 70"},
    {"lossless", "-lossless"},
    {"with_alpha", "-q 70 -alpha_q 50"},
};

class WebpTools : public ::testing::TestWithParam<WebpToolFixture> {
 protected:
  void SetUp() override {
    if (!testing::HaveTools({"exiftool", "convert", "cwebp", "dwebp"})) {
      GTEST_SKIP() << "exiftool, ImageMagick or webp";
    }
  }
  stampwise::testing::TempDir dir_;
};

TEST_P(WebpTools, DatesWrittenInPlaceAreReadBack) {
  const auto png = dir_ / "source.png";
  const auto file = dir_ / "photo.webp";
  RunTool("convert -size 6x6 gradient:'rgba(255,0,0,0.5)'-blue " + Quoted(png));
  RunTool(std::string("cwebp -quiet ") + GetParam().cwebp + " " + Quoted(png) + " -o " +
          Quoted(file));
  RunTool(std::string("exiftool -q -q -overwrite_original ") + kDates + " " + Quoted(file));
  const auto before = testing::ExiftoolTimes(file);
  // Stops here if exiftool did not store the dates, since the comparisons below would then prove
  // nothing.
  ASSERT_EQ(before.at("ExifIFD:CreateDate"), "2019:01:02 03:04:06");
  const Bytes bytes = testing::ReadBytes(file);
  const TMemoryByteSource source(bytes);
  const auto read = ReadWebpDates(source);
  ASSERT_TRUE(read.Ok()) << read.Failure().Reason;
  EXPECT_EQ(ToMilliseconds(read.Get().Exif.DateTimeDigitized),
            ToMilliseconds(*EncodeDateTime({2019, 1, 2, 3, 4, 6, 500})));
  EXPECT_TRUE(read.Get().Exif.DateTime.MissingOrInvalid());

  const auto plan = PlanWebpDates(source, testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  const auto patched = testing::ApplyToCopy(file, plan.Get(), "patched.webp");
  EXPECT_EQ(testing::ExiftoolTimes(patched), testing::ExpectedImageTimes(before));
  EXPECT_EQ(testing::DecodedPixels(patched), testing::DecodedPixels(file));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WebpTools, ::testing::ValuesIn(kWebpToolFixtures),
                         testing::CaseName());

// Lays out type, little-endian size and payload, with a zero pad byte after an odd payload. The
// size leaves the pad out: 3 payload bytes give a 12-byte chunk whose size says 3. The type must
// have four characters, as it fills the bytes before the size.
Bytes Chunk(const std::string& type, const Bytes& payload) {
  Bytes chunk(8 + payload.size() + (payload.size() & 1), 0);
  std::copy(type.begin(), type.end(), chunk.begin());
  PutU32(chunk.data() + 4, static_cast<std::uint32_t>(payload.size()), TEndianness::SmallEndian);
  std::copy(payload.begin(), payload.end(), chunk.begin() + 8);
  return chunk;
}

Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes file = testing::ToBytes("RIFF....WEBP");
  for (const Bytes& chunk : chunks) file.insert(file.end(), chunk.begin(), chunk.end());
  // The four dots held the place of this size, which is known only once the chunks are in. It
  // leaves out the first 8 bytes but counts "WEBP", so a file with no chunks says 4.
  PutU32(file.data() + 4, static_cast<std::uint32_t>(file.size() - 8), TEndianness::SmallEndian);
  return file;
}

Bytes DatedTiff(const std::string& prefix = "") {
  testing::TiffComposer tiff(TEndianness::BigEndian);
  tiff.Ascii(0, kTagDateTime, "2019:01:02 03:04:07");
  // The prefix goes in front of a finished TIFF, so offsets inside the TIFF still count from its
  // own first byte.
  Bytes bytes = testing::ToBytes(prefix);
  const Bytes built = tiff.Build();
  bytes.insert(bytes.end(), built.begin(), built.end());
  return bytes;
}

const Bytes kExtendedHeader = Chunk("VP8X", Bytes{0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0});
// Eleven payload bytes are odd, so this chunk is padded too and takes 20 bytes in the file.
const Bytes kImage = Chunk("VP8L", Bytes(11, 0x2F));

TEST(WebpDates, AnExifChunkWithTheJpegPrefixIsFoundAndAnOddOneKeepsItsPad) {
  // The pad byte of an odd-sized chunk must be stepped over to find the next.
  const Bytes odd = Chunk("ICCP", Bytes(3, 1));
  // The length 6 keeps the two NUL bytes; without it the string would end after "Exif".
  const Bytes file =
      Riff({kExtendedHeader, odd, kImage, Chunk("EXIF", DatedTiff(std::string("Exif\0\0", 6)))});
  const TMemoryByteSource source(file);
  const auto plan = PlanWebpDates(source, testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok()) << plan.Failure().Reason;
  Bytes patched = file;
  ASSERT_TRUE(ApplyPatchPlan(patched, plan.Get()));
  const auto read = ReadWebpDates(TMemoryByteSource(patched));
  ASSERT_TRUE(read.Ok());
  // The block has no sub-second tag and the patch adds none, so the 5 ms of the test date are
  // lost.
  EXPECT_EQ(ToMilliseconds(read.Get().Exif.DateTime), ToMilliseconds(testing::ToolTestDate()) - 5);
}

// The first chunk is not VP8X, so the dated EXIF chunk behind the image is ignored. That counts as
// success with an empty plan, not as a failure.
TEST(WebpDates, ASimpleFileHasNoMetadata) {
  const Bytes file = Riff({kImage, Chunk("EXIF", DatedTiff())});
  const auto read = ReadWebpDates(TMemoryByteSource(file));
  ASSERT_TRUE(read.Ok());
  EXPECT_FALSE(read.Get().HasExifBlock);
  const auto plan = PlanWebpDates(TMemoryByteSource(file), testing::ToolTestDate());
  ASSERT_TRUE(plan.Ok());
  EXPECT_TRUE(plan.Get().empty());
}

const testing::PlanFailureCase kWebpFailures[] = {
    {"riff_size_past_the_end",
     [] {
       Bytes file = Riff({kExtendedHeader, kImage, Chunk("EXIF", DatedTiff())});
       // The RIFF size was set before the cut, so it now reaches four bytes past the end of the
       // data.
       file.resize(file.size() - 4);
       return file;
     },
     TFormatFailureKind::Damaged},
    {"chunk_past_the_riff_end",
     [] {
       Bytes file = Riff({kExtendedHeader, kImage, Chunk("EXIF", DatedTiff())});
       // Counts back over the last payload to its size field, which works only while the EXIF
       // chunk comes last and has an even size, with no pad after it. The chunk now claims 65536
       // bytes while the RIFF size is still right.
       PutU32(file.data() + file.size() - DatedTiff().size() - 4, 0x10000,
              TEndianness::SmallEndian);
       return file;
     },
     TFormatFailureKind::Damaged},
    {"xmp_without_room",
     [] {
       // The EXIF date alone could be replaced, but the lack of room in the XMP packet refuses the
       // whole plan. The header is the same as in the cases without XMP, so the XMP chunk has to
       // be found without its flag.
       return Riff({kExtendedHeader, kImage, Chunk("EXIF", DatedTiff()),
                    Chunk("XMP ", testing::ToBytes(testing::XmpPacket(
                                      "tiff:DateTime=\"2019-01-02T03:04:07\"", "", 0)))});
     },
     TFormatFailureKind::NoRoom},
    {"avi_file", [] { return testing::ToBytes("RIFF\x04\0\0\0AVI "); },
     TFormatFailureKind::NotThisFormat},
};

class WebpFailures : public ::testing::TestWithParam<testing::PlanFailureCase> {};

TEST_P(WebpFailures, FailWithTheirKind) {
  testing::ExpectPlanFailure(GetParam(), [](const TByteSource& file) {
    return PlanWebpDates(file, testing::ToolTestDate());
  });
}

TEST_P(WebpFailures, ShortcutsAgree) {
  // The lambdas pass on the optional last arguments of the reader and the planner, which the other
  // tests leave at their defaults.
  testing::ExpectShortcutsAgree(
      GetParam().make(),
      [](const TByteSource& file, TXmpRead xmp) { return ReadWebpDates(file, xmp); },
      [](const TByteSource& file, const std::optional<TImageDates>& as_read) {
        return PlanWebpDates(file, testing::ToolTestDate(), as_read);
      });
}

INSTANTIATE_TEST_SUITE_P(Cases, WebpFailures, ::testing::ValuesIn(kWebpFailures),
                         testing::CaseName());

}  // namespace
}  // namespace stampwise
