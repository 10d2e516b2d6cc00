// stampwise-run over raw and TIFF files, HEIF, PNG, WebP and videos: the fixtures are made by
// ImageMagick, heif-enc, cwebp, ffmpeg and exiftool, and what the run wrote is read back by
// exiftool and ffprobe, the image and media data unchanged; its undo puts back every byte.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "composer.h"
#include "external_tools.h"
#include "heif_composer.h"
#include "immutable_file.h"
#include "photo/exif_tag.h"
#include "running_run.h"
#include "wide_boxes.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ExiftoolTimes;
using testing::Outcome;
using testing::ReadBytes;
using testing::Replaced;
using testing::RunTool;
using testing::WriteBytes;

constexpr const char* kEntered = "2021-07-04 09:15:00";
constexpr testing::ImageDateTexts kEnteredTexts = {"2021:07:04 09:15:00", "000",
                                                   "2021:07:04 09:15:00.000"};
constexpr const char* kStillDates =
    "-DateTimeOriginal='2019:01:02 03:04:05' -CreateDate='2019:01:02 03:04:06' "
    "-ModifyDate='2019:01:02 03:04:07' -SubSecTimeOriginal=12 "
    "-XMP-exif:DateTimeOriginal='2019:01:02 03:04:05' -XMP-tiff:DateTime='2019:01:02 03:04:07'";
// exiftool leaves a PNG's packet a few bytes of room: enough for one date to take its
// milliseconds.
constexpr const char* kPngDates =
    "-DateTimeOriginal='2019:01:02 03:04:05' -CreateDate='2019:01:02 03:04:06' "
    "-ModifyDate='2019:01:02 03:04:07' -XMP-exif:DateTimeOriginal='2019:01:02 03:04:05'";
constexpr const char* kVideoSource =
    "ffmpeg -v error -y -f lavfi -i color=c=blue:s=16x16:d=0.2 -f lavfi "
    "-i sine=f=440:r=8000:d=0.2 -t 0.2 -c:v mpeg4 -c:a aac ";
constexpr const char* kVideoCreated = "-metadata creation_time=2020-05-06T07:08:09Z ";
constexpr const char* kVideoKeys =
    "exiftool -q -q -overwrite_original -api QuickTimeUTC=1 "
    "-Keys:CreationDate='2020:05:06 09:08:09+02:00' "
    "-ItemList:ContentCreateDate='2020:05:06 09:08:09+02:00' ";
// 2010-10-10 10:10:10 UTC: the stamps a photo date write must leave as they are.
constexpr long long kStamp = 1286705410;

long long ModifiedSeconds(const fs::path& path) {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::file_clock::to_sys(fs::last_write_time(path)).time_since_epoch())
      .count();
}

void SetModified(const fs::path& path) {
  fs::last_write_time(path, std::chrono::file_clock::from_sys(
                                std::chrono::sys_seconds(std::chrono::seconds(kStamp))));
}

// The bytes of the image data, as exiftool finds its strips and tiles.
Bytes ImageData(const fs::path& file) {
  const Bytes bytes = ReadBytes(file);
  Bytes data;
  for (const auto& [offset, size] : testing::ExiftoolImageDataRanges(file)) {
    data.insert(data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
  }
  return data;
}

// Shell commands run in the tree that leave the fixture there under its name.
struct ToolFixture {
  const char* name;
  const char* file;
  std::string make;
};

const std::string kTiff =
    "convert -size 8x8 gradient:red-blue -depth 8 tif:made.tif && "
    "exiftool -q -q -overwrite_original " +
    std::string(kStillDates) + " ";
const std::string kJpegWithDates =
    "convert -size 16x16 gradient:red-blue source.jpg && "
    "exiftool -q -q -overwrite_original " +
    std::string(kStillDates) + " source.jpg && ";

const ToolFixture kStills[] = {
    {"tiff", "photo.tif", kTiff + "made.tif && mv made.tif photo.tif"},
    {"dng", "photo.dng", kTiff + "-DNGVersion=1.4.0.0 made.tif && mv made.tif photo.dng"},
    {"nef", "photo.NEF", kTiff + "made.tif && mv made.tif photo.NEF"},
    {"png", "photo.png",
     "convert -size 6x4 gradient:green-yellow photo.png && exiftool -q -q -overwrite_original " +
         std::string(kPngDates) + " photo.png"},
    {"webp", "photo.webp",
     "convert -size 16x16 gradient:red-blue source.png && cwebp -quiet source.png -o photo.webp "
     "&& exiftool -q -q -overwrite_original " +
         std::string(kStillDates) + " photo.webp"},
    {"heic", "photo.heic", kJpegWithDates + "heif-enc -q 60 source.jpg -o photo.heic >/dev/null"},
    {"avif", "photo.avif",
     kJpegWithDates + "heif-enc -A -q 60 source.jpg -o photo.avif >/dev/null"},
};

const ToolFixture kVideos[] = {
    {"mp4", "video.mp4", kVideoSource + std::string(kVideoCreated) + "-f mp4 video.mp4"},
    {"mov_with_keys", "video.mov",
     kVideoSource + std::string(kVideoCreated) + "-f mov video.mov && " + kVideoKeys + "video.mov"},
    {"m4v", "video.m4v", kVideoSource + std::string(kVideoCreated) + "-f ipod video.m4v"},
    {"3gp", "video.3gp", kVideoSource + std::string(kVideoCreated) + "-f 3gp video.3gp"},
};

// A JPEG whose XMP packet has no room: the new date grows it, and the file is rewritten from it.
const ToolFixture kTightJpeg = {
    "tight", "tight.jpg",
    kJpegWithDates +
        "exiftool -q -q -overwrite_original -api Compact=NoPadding,NoIndent,NoNewline,Shorthand "
        "-XMP-exif:DateTimeOriginal='2019:01:02 03:04:05' source.jpg && mv source.jpg tight.jpg"};

class FormatsCliTest : public testing::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (!testing::HaveTools({"convert", "exiftool", "heif-enc", "heif-convert", "cwebp", "dwebp",
                             "ffmpeg", "ffprobe"})) {
      GTEST_SKIP() << "ImageMagick, exiftool, libheif-examples, webp or ffmpeg";
    }
  }

  fs::path Make(const ToolFixture& fixture) {
    RunTool("cd " + testing::Quoted(Tree()) + " && " + fixture.make);
    RunTool("cd " + testing::Quoted(Tree()) + " && rm -f source.jpg source.png");
    fs::path file = Tree() / fixture.file;
    SetModified(file);
    return file;
  }

  Outcome SetPhotoDate(const std::vector<std::string>& items,
                       const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = {"-v", "--photo-date", kEntered};
    arguments.insert(arguments.end(), more.begin(), more.end());
    for (const std::string& item : items) arguments.push_back((Tree() / item).string());
    return Run(arguments);
  }
};

TEST_F(FormatsCliTest, EveryDateAStillImageHasTakesTheNewOneAndNothingElseChanges) {
  for (const ToolFixture& fixture : kStills) {
    SCOPED_TRACE(fixture.name);
    const fs::path file = Make(fixture);
    const auto before = ExiftoolTimes(file);
    ASSERT_EQ(before.at("ExifIFD:DateTimeOriginal"), "2019:01:02 03:04:05");
    // A TIFF's strips and tiles, the pixels of the others as their decoders give them.
    const Bytes image_data = ImageData(file);
    const auto pixels = [&] { return image_data.empty() ? testing::DecodedPixels(file) : ""; };
    const std::string pixels_before = pixels();
    const auto size = fs::file_size(file);

    const Outcome outcome = SetPhotoDate({fixture.file});
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find(std::string(fixture.file) + "  photo date 2019-01-02 03:04:05 → " +
                               kEntered),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(ExiftoolTimes(file), testing::ExpectedImageTimes(before, kEnteredTexts));
    EXPECT_EQ(pixels(), pixels_before);
    EXPECT_EQ(ImageData(file), image_data);
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(ModifiedSeconds(file), kStamp);
    fs::remove(file);
  }
}

// The header times read in local time and written as the UTC moment of the new local date; the
// date texts take it in their own zone's form.
TEST_F(FormatsCliTest, AVideosTimesTakeTheNewDateAsUtcAndItsTextsInTheirZone) {
  zone_ = "Europe/Berlin";
  std::vector<ToolFixture> fixtures(std::begin(kVideos), std::end(kVideos));
  for (const ToolFixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const fs::path file = Make(fixture);
    const auto before = ExiftoolTimes(file, true);
    ASSERT_EQ(before.at("QuickTime:CreateDate"), "2020:05:06 07:08:09+00:00");
    const auto tags = testing::FfprobeTags(file);
    const std::string packets = testing::PacketDigests(file);

    const Outcome outcome = SetPhotoDate({fixture.file});
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find(std::string(fixture.file) + "  photo date 2020-05-06 09:08:09 → " +
                               kEntered),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(ExiftoolTimes(file, true), testing::ExpectedVideoTimes(before));
    EXPECT_EQ(testing::FfprobeTags(file), testing::ExpectedVideoTags(tags));
    EXPECT_EQ(testing::PacketDigests(file), packets);
    EXPECT_EQ(ModifiedSeconds(file), kStamp);
    fs::remove(file);
  }
}

TEST_F(FormatsCliTest, AVideoWithSixtyFourBitBoxesTakesADateAfter2040) {
  zone_ = "Europe/Berlin";
  const fs::path made = Make(kVideos[0]);
  const fs::path file = Tree() / "wide.mp4";
  WriteBytes(file, testing::WideBoxes(ReadBytes(made)).Build());
  fs::remove(made);
  SetModified(file);
  const auto before = ExiftoolTimes(file, true);
  ASSERT_EQ(before.at("Track1:MediaCreateDate"), "2020:05:06 07:08:09+00:00");
  const std::string packets = testing::PacketDigests(file);

  const Outcome outcome = Run({"--photo-date", "2045-03-01 12:00:00", file.string()});
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  auto expected = before;
  for (auto& [key, value] : expected) value = "2045:03:01 11:00:00+00:00";
  EXPECT_EQ(ExiftoolTimes(file, true), expected);
  EXPECT_EQ(testing::PacketDigests(file), packets);
}

// A movie header time of 0 is no date: such a video has no photo date to change.
TEST_F(FormatsCliTest, AVideoWithoutACreationTimeIsLeftAsItIs) {
  const fs::path file = Make({"no_time", "video.mp4", kVideoSource + std::string("video.mp4")});
  const Bytes bytes = ReadBytes(file);
  const Outcome outcome = SetPhotoDate({"video.mp4"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out.find("photo date"), std::string::npos) << outcome.out;
  EXPECT_EQ(ReadBytes(file), bytes);
}

// What cannot be written fails the item with the reason, and the file stays as it was.
TEST_F(FormatsCliTest, WhatCannotBeWrittenFailsTheItemAndLeavesTheFile) {
  struct Case {
    ToolFixture fixture;
    const char* entered;
    const char* reason;
  };
  const std::vector<Case> cases = {
      // A packet compacted without padding: the dates that grow by their milliseconds do not
      // fit, and the item cannot grow.
      {{"heic_without_room", "photo.heic",
        "convert -size 16x16 gradient:red-blue source.jpg && exiftool -q -q -overwrite_original "
        "-api Compact=All " +
            std::string(kStillDates) +
            " -XMP-exif:DateTimeDigitized='2019:01:02 03:04:06' source.jpg && "
            "heif-enc -q 60 source.jpg -o photo.heic >/dev/null"},
       kEntered,
       "the new date does not fit where the old one lies"},
      {{"png_without_room", "photo.png",
        "convert -size 6x4 gradient:green-yellow photo.png && exiftool -q -q -overwrite_original "
        "-api Compact=All " +
            std::string(kStillDates) +
            " -XMP-exif:DateTimeDigitized='2019:01:02 03:04:06' photo.png"},
       kEntered,
       "the new date does not fit where the old one lies"},
      // A version-0 movie header cannot hold a date after 2040-02-06.
      {kVideos[0], "2045-03-01 12:00:00", "the file cannot hold the new date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture.name);
    const fs::path file = Make(c.fixture);
    const Bytes bytes = ReadBytes(file);
    const Outcome outcome = Run({"--photo-date", c.entered, file.string()});
    EXPECT_EQ(outcome.status, 1) << outcome.out;
    EXPECT_NE(outcome.err.find(std::string(c.fixture.file) + ": " + c.reason + "\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(ModifiedSeconds(file), kStamp);
    fs::remove(file);
  }
}

// An Exif item whose date has no terminating zero: the new date needs one byte more than the
// item holds, and an item is never moved or grown.
TEST_F(FormatsCliTest, AHeicWhoseExifItemCannotGrowFailsUnchanged) {
  testing::TiffComposer tiff(TEndianness::BigEndian);
  tiff.Ascii(0, kTagDateTime, "2019:01:02 03:04:07", false);
  testing::HeifComposedItem exif;
  exif.data = testing::ExifItemData(tiff.Build());
  const fs::path file = Tree() / "photo.heic";
  const Bytes bytes = testing::ComposeHeif({exif});
  WriteBytes(file, bytes);
  ASSERT_EQ(ExiftoolTimes(file).at("IFD0:ModifyDate"), "2019:01:02 03:04:07");
  SetModified(file);
  const Outcome outcome = SetPhotoDate({"photo.heic"});
  EXPECT_EQ(outcome.status, 1) << outcome.out;
  EXPECT_NE(outcome.err.find("photo.heic: the new date does not fit where the old one lies"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(ReadBytes(file), bytes);
  EXPECT_EQ(ModifiedSeconds(file), kStamp);
}

// A file cut short is no photo with a date: nothing is written, and it stays as it was.
TEST_F(FormatsCliTest, DamagedFilesOfEveryKindAreLeftAsTheyAre) {
  std::vector<ToolFixture> fixtures(std::begin(kStills), std::end(kStills));
  fixtures.insert(fixtures.end(), std::begin(kVideos), std::end(kVideos));
  for (const ToolFixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    const fs::path file = Make(fixture);
    const Bytes made = ReadBytes(file);
    for (const std::size_t kept : {made.size() / 3, made.size() - 7}) {
      const Bytes bytes(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(kept));
      WriteBytes(file, bytes);
      SetModified(file);
      const Outcome outcome = SetPhotoDate({fixture.file});
      EXPECT_LE(outcome.status, 1) << kept << outcome.out << outcome.err;
      EXPECT_EQ(ReadBytes(file), bytes) << kept;
      EXPECT_EQ(ModifiedSeconds(file), kStamp) << kept;
    }
    fs::remove(file);
  }
}

// Dates in one place are written in one write; dates in several (a PNG chunk and its CRC) only
// through the recovery journal: with no state folder for it, such a photo fails unchanged.
TEST_F(FormatsCliTest, OnlyAPatchInSeveralPlacesNeedsTheJournal) {
  testing::WriteFile(dir_ / "state", "a file where the state folder would be");
  const char* kOneDate = " -DateTimeOriginal='2019:01:02 03:04:05' ";
  const ToolFixture one_place = {"webp", "photo.webp",
                                 "convert -size 16x16 gradient:red-blue source.png && cwebp "
                                 "-quiet source.png -o photo.webp && exiftool -q -q "
                                 "-overwrite_original" +
                                     std::string(kOneDate) + "photo.webp"};
  const ToolFixture two_places = {
      "png", "photo.png",
      "convert -size 6x4 gradient:green-yellow photo.png && exiftool -q -q -overwrite_original" +
          std::string(kOneDate) + "photo.png"};
  const fs::path webp = Make(one_place);
  const fs::path png = Make(two_places);
  const Bytes png_bytes = ReadBytes(png);
  const Outcome outcome = SetPhotoDate({"photo.webp", "photo.png"});
  EXPECT_EQ(outcome.status, 1) << outcome.out;
  EXPECT_EQ(ExiftoolTimes(webp).at("ExifIFD:DateTimeOriginal"), "2021:07:04 09:15:00");
  EXPECT_EQ(ReadBytes(png), png_bytes);
  EXPECT_NE(outcome.err.find("photo.png: the state folder, where steps to finish after a crash "
                             "are noted, cannot be written"),
            std::string::npos)
      << outcome.err;
}

// An XMP sidecar with the three mirrored dates and two that the mirror leaves alone.
std::string MakeSidecar(const std::string& name, const std::string& date) {
  return "exiftool -q -q -o " + name + " -XMP-exif:DateTimeOriginal='" + date +
         "' -XMP-exif:DateTimeDigitized='" + date + "' -XMP-tiff:DateTime='" + date +
         "' -XMP-xmp:CreateDate='" + date + "' -XMP-photoshop:DateCreated='" + date + "'";
}

// The sidecar's times once the new date is mirrored into it.
std::map<std::string, std::string> MirroredSidecar(std::map<std::string, std::string> times,
                                                   const std::string& xmp_text) {
  for (const char* key :
       {"XMP-exif:DateTimeOriginal", "XMP-exif:DateTimeDigitized", "XMP-tiff:DateTime"}) {
    times.at(key) = xmp_text;
  }
  return times;
}

TEST_F(FormatsCliTest, ARawFilesSidecarTakesItsDatesWhenOnlyThePhotoIsSelected) {
  for (const char* sidecar : {"photo.NEF.xmp", "photo.xmp", "photo.XMP"}) {
    SCOPED_TRACE(sidecar);
    const fs::path photo = Make(kStills[2]);
    RunTool("cd " + testing::Quoted(Tree()) + " && " + MakeSidecar(sidecar, "2019:01:02 03:04:05"));
    const fs::path xmp = Tree() / sidecar;
    SetModified(xmp);
    const auto before = ExiftoolTimes(xmp);
    ASSERT_EQ(before.size(), 5u);

    const Outcome outcome = SetPhotoDate({"photo.NEF"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("1 file(s) analysed"), std::string::npos) << outcome.out;
    EXPECT_EQ(ExiftoolTimes(photo).at("ExifIFD:DateTimeOriginal"), "2021:07:04 09:15:00");
    EXPECT_EQ(ExiftoolTimes(xmp), MirroredSidecar(before, kEnteredTexts.xmp));
    EXPECT_EQ(ModifiedSeconds(xmp), kStamp);
    fs::remove(photo);
    fs::remove(xmp);
  }
}

// NAME.xmp beside NAME.CR2 and NAME.JPG follows the first of them that the run writes.
TEST_F(FormatsCliTest, ASidecarSharedByTwoPhotosIsWrittenOncePerRun) {
  RunTool(
      "cd " + testing::Quoted(Tree()) + " && " + kTiff +
      "made.tif && mv made.tif photo.CR2 && convert -size 8x8 xc:red photo.jpg && "
      "exiftool -q -q -overwrite_original -DateTimeOriginal='2019:05:06 07:08:09' photo.jpg && " +
      MakeSidecar("photo.xmp", "2000:01:01 00:00:00"));
  const auto before = ExiftoolTimes(Tree() / "photo.xmp");
  const Outcome outcome = Run({"-v", "--photo-date", "+1h", (Tree() / "photo.CR2").string(),
                               (Tree() / "photo.jpg").string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const auto raw =
      outcome.out.find("photo.CR2  photo date 2019-01-02 03:04:05 → 2019-01-02 04:04:05");
  const auto jpeg =
      outcome.out.find("photo.jpg  photo date 2019-05-06 07:08:09 → 2019-05-06 08:08:09");
  ASSERT_NE(raw, std::string::npos) << outcome.out;
  ASSERT_NE(jpeg, std::string::npos) << outcome.out;
  EXPECT_EQ(ExiftoolTimes(Tree() / "photo.jpg").at("ExifIFD:DateTimeOriginal"),
            "2019:05:06 08:08:09");
  EXPECT_EQ(
      ExiftoolTimes(Tree() / "photo.xmp"),
      MirroredSidecar(before, raw < jpeg ? "2019:01:02 04:04:05.120" : "2019:05:06 08:08:09.000"));
}

// A photo's rename never renames its sidecar.
TEST_F(FormatsCliTest, ASidecarKeepsItsNameWhenItsPhotoIsRenamed) {
  Make(kStills[2]);
  RunTool("cd " + testing::Quoted(Tree()) + " && " +
          MakeSidecar("photo.xmp", "2019:01:02 03:04:05"));
  const auto before = ExiftoolTimes(Tree() / "photo.xmp");
  const Outcome outcome = SetPhotoDate({"photo.NEF"}, {"--case", "upper"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("1 file(s) analysed"), std::string::npos) << outcome.out;
  EXPECT_TRUE(fs::exists(Tree() / "PHOTO.NEF"));
  EXPECT_EQ(ExiftoolTimes(Tree() / "photo.xmp"), MirroredSidecar(before, kEnteredTexts.xmp));
}

// Met in a walk, a sidecar is an item of its own too, renamed as any file is, and only after its
// photo has found it under its old name, whichever the folder lists first.
TEST_F(FormatsCliTest, ASidecarMetInAWalkIsAlsoAnItemOfItsOwn) {
  constexpr int kPairs = 6;
  const fs::path made = Make(kStills[2]);
  RunTool("cd " + testing::Quoted(Tree()) + " && " +
          MakeSidecar("made.xmp", "2019:01:02 03:04:05"));
  const auto before = ExiftoolTimes(Tree() / "made.xmp");
  for (int i = 0; i < kPairs; ++i) {
    fs::copy_file(made, Tree() / ("photo" + std::to_string(i) + ".nef"));
    fs::copy_file(Tree() / "made.xmp", Tree() / ("photo" + std::to_string(i) + ".xmp"));
  }
  fs::remove(made);
  fs::remove(Tree() / "made.xmp");
  const Outcome outcome =
      Run({"--photo-date", kEntered, "--case", "upper", "--files-only", "-r", Tree().string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find(std::to_string(2 * kPairs) + " file(s) analysed"), std::string::npos)
      << outcome.out;
  for (int i = 0; i < kPairs; ++i) {
    const std::string stem = "PHOTO" + std::to_string(i);
    EXPECT_EQ(ExiftoolTimes(Tree() / (stem + ".NEF")).at("ExifIFD:DateTimeOriginal"),
              "2021:07:04 09:15:00");
    EXPECT_EQ(ExiftoolTimes(Tree() / (stem + ".XMP")), MirroredSidecar(before, kEnteredTexts.xmp))
        << stem;
  }
}

// A file's bytes and its modified and accessed stamps (seconds, nanoseconds).
struct FileState {
  Bytes bytes;
  std::array<long long, 4> stamps{};
  bool operator==(const FileState&) const = default;
};

void PrintTo(const FileState& state, std::ostream* out) {
  *out << state.bytes.size() << " bytes, modified " << state.stamps[0] << "." << state.stamps[1]
       << ", accessed " << state.stamps[2] << "." << state.stamps[3];
}

std::array<long long, 4> Stamps(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return {status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_atim.tv_sec,
          status.st_atim.tv_nsec};
}

// Reading a file may move its accessed stamp: before a run the bytes are read first, after an
// undo the stamps.
FileState StateBefore(const fs::path& path) {
  Bytes bytes = ReadBytes(path);
  return {std::move(bytes), Stamps(path)};
}
FileState StateAfter(const fs::path& path) {
  const auto stamps = Stamps(path);
  return {ReadBytes(path), stamps};
}

// 2019-03-04 05:06:07.987654321 UTC, both stamps.
void StampToTheNanosecond(const fs::path& path) {
  const timespec stamp{1551675967, 987654321};
  const std::array<timespec, 2> stamps{stamp, stamp};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), stamps.data(), AT_SYMLINK_NOFOLLOW), 0);
}

// Every format's patch, in one place or several (IFD0, the EXIF directory and the XMP packet of
// a TIFF; a PNG chunk and its CRC; a HEIF's items; a video's boxes), and its sidecars' rewrites,
// one of them shared by all the photos, come back byte for byte.
TEST_F(FormatsCliTest, ARunOverEveryFormatAndItsSidecarsIsUndoneByteForByte) {
  std::vector<ToolFixture> fixtures(std::begin(kStills), std::end(kStills));
  fixtures.insert(fixtures.end(), std::begin(kVideos), std::end(kVideos));
  std::vector<std::string> names;
  for (const ToolFixture& fixture : fixtures) {
    Make(fixture);
    names.push_back(fixture.file);
  }
  RunTool("cd " + testing::Quoted(Tree()) + " && " +
          MakeSidecar("photo.xmp", "2019:01:02 03:04:05") + " && " +
          MakeSidecar("photo.NEF.xmp", "2019:01:02 03:04:05") + " && " +
          MakeSidecar("video.xmp", "2020:05:06 07:08:09"));
  names.insert(names.end(), {"photo.xmp", "photo.NEF.xmp", "video.xmp"});
  std::map<std::string, FileState> before;
  for (const std::string& name : names) {
    StampToTheNanosecond(Tree() / name);
    before[name] = StateBefore(Tree() / name);
  }

  const Outcome run = Run({"--photo-date", kEntered, Tree().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, FileState> written;
  for (const std::string& name : names) {
    written[name] = StateBefore(Tree() / name);
    EXPECT_NE(written[name].bytes, before[name].bytes) << name << " was not written";
  }
  const Outcome undo = Run({"--undo"});
  ASSERT_EQ(undo.status, 0) << undo.err;
  for (const std::string& name : names) {
    EXPECT_EQ(StateAfter(Tree() / name), before[name]) << name;
  }
  // The undo is recorded as a run is, sidecars and all: undone in turn, it writes the run again.
  const Outcome again = Run({"--undo"});
  ASSERT_EQ(again.status, 0) << again.err;
  for (const std::string& name : names) {
    EXPECT_EQ(StateAfter(Tree() / name), written[name]) << name;
  }
}

// The fixtures' dates lie in 2019 to 2021; their stamps of birth and their folders' are the time of
// the test, which the reports show to the minute, and the two copies may be made either side of
// a minute's turn.
std::string WithoutTestTimes(const std::string& text) {
  static const std::regex kTestTime(R"((?!2019-|2020-|2021-)\d{4}-\d\d-\d\d \d\d:\d\d(:\d\d)?)");
  return std::regex_replace(text, kTestTime, "TEST TIME");
}

// The threads that made a call, as strace wrote them down.
std::set<std::string> CallingThreads(const fs::path& trace, const std::string& call) {
  std::set<std::string> threads;
  std::istringstream lines(testing::Contents(trace));
  for (std::string line; std::getline(lines, line);) {
    if (line.find(call + "(") != std::string::npos) threads.insert(line.substr(0, line.find(' ')));
  }
  return threads;
}

// Photos and videos of every kind, some selected one by one and some met in a walk, with a damaged
// one (no date to write), one that refuses its writes, a JPEG patched in one write (made by the
// run's thread amid the pool's writes), one whose packet grows (rewritten on the pool) and a
// photo with a sidecar (written by the run itself), written by one thread and by many: the same
// run, to the byte. With many, the journalled patches are made, and flushed, by several threads
// at once.
TEST_F(FormatsCliTest, PhotosWrittenByManyThreadsAreTheSameRunAsByOne) {
  std::vector<ToolFixture> fixtures(std::begin(kStills), std::end(kStills));
  fixtures.insert(fixtures.end(), std::begin(kVideos), std::end(kVideos));
  fixtures.push_back({"jpeg", "photo.jpg", kJpegWithDates + "mv source.jpg photo.jpg"});
  fixtures.push_back(kTightJpeg);
  constexpr int kCopies = 3;
  const std::vector<std::string> copies = {"one", "many"};
  for (const ToolFixture& fixture : fixtures) {
    const fs::path made = Make(fixture);
    for (const std::string& copy : copies) {
      for (const char* part : {"sel", "walk"}) {
        fs::create_directories(Tree() / copy / part);
        for (int i = 0; i < kCopies; ++i) {
          fs::copy_file(made, Tree() / copy / part /
                                  (std::string(fixture.name) + "_" + std::to_string(i) +
                                   made.extension().string()));
        }
        if (std::string(fixture.name) == "heic") {
          Bytes damaged = ReadBytes(made);
          damaged.resize(damaged.size() / 3);
          WriteBytes(Tree() / copy / part / "broken.heic", damaged);
        }
      }
    }
  }
  for (const std::string& copy : copies) {
    RunTool("cd " + testing::Quoted(Tree() / copy / "walk") + " && " +
            MakeSidecar("png_0.xmp", "2019:01:02 03:04:05"));
  }
  std::map<std::string, Bytes> before;
  for (const auto& entry : fs::recursive_directory_iterator(Tree() / "one")) {
    if (!entry.is_regular_file()) continue;
    before[fs::relative(entry.path(), Tree() / "one").string()] = ReadBytes(entry.path());
  }
  for (const std::string& copy : copies) {
    for (const auto& [name, bytes] : before) StampToTheNanosecond(Tree() / copy / name);
  }
  bool immutable = true;
  for (const std::string& copy : copies) {
    for (const char* part : {"sel", "walk"}) {
      immutable = immutable && testing::SetImmutable(Tree() / copy / part / "png_1.png", true);
    }
  }

  struct Written {
    Outcome outcome;
    std::vector<std::string> reports;
    std::map<std::string, FileState> files;
    std::set<std::string> flushing;
  };
  const auto write = [&](const std::string& copy, int threads) {
    const fs::path reports = dir_ / ("reports-" + copy);
    fs::create_directory(reports);
    std::vector<std::string> arguments = {"-v", "--photo-date", kEntered, "--report",
                                          reports.string()};
    for (const auto& entry : fs::directory_iterator(Tree() / copy / "sel")) {
      arguments.push_back(fs::relative(entry.path(), dir_.path()).string());
    }
    std::sort(arguments.begin() + 5, arguments.end());
    arguments.push_back((fs::path("tree") / copy / "walk").string());
    const fs::path trace = dir_ / ("trace-" + copy);
    // strace starts env, which sets the fixture's variables and starts the run. LeakSanitizer
    // cannot look for leaks under ptrace.
    Written written;
    written.outcome = Run(arguments, "STAMPWISE_THREADS=" + std::to_string(threads) +
                                         " ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f "
                                         "-qq --seccomp-bpf -e trace=fdatasync -o " +
                                         testing::Quoted(trace) + " env");
    for (const char* part : {"sel", "walk"}) {
      (void)testing::SetImmutable(Tree() / copy / part / "png_1.png", false);
    }
    const auto same = [&](const std::string& text) {
      return WithoutTestTimes(Replaced(text, "tree/" + copy, "tree/COPY"));
    };
    written.outcome.out = same(written.outcome.out);
    written.outcome.err = same(written.outcome.err);
    for (const auto& entry : fs::directory_iterator(reports)) {
      written.reports.push_back(entry.path().filename().string() + "\n" +
                                same(testing::Contents(entry.path())));
    }
    std::sort(written.reports.begin(), written.reports.end());
    for (const auto& [name, bytes] : before) {
      written.files[name] = StateAfter(Tree() / copy / name);
    }
    written.flushing = CallingThreads(trace, "fdatasync");
    return written;
  };
  const Written one = write("one", 1);
  const Written many = write("many", 16);

  EXPECT_EQ(one.outcome.status, immutable ? 1 : 0) << one.outcome.err;
  EXPECT_EQ(many.outcome.status, one.outcome.status);
  EXPECT_EQ(many.outcome.err, one.outcome.err);
  EXPECT_EQ(Lines(many.outcome.out), Lines(one.outcome.out));
  EXPECT_EQ(many.reports, one.reports);
  EXPECT_FALSE(one.reports.empty());
  for (const auto& [name, bytes] : before) {
    EXPECT_EQ(many.files.at(name), one.files.at(name)) << name;
    const bool unchanged =
        name.ends_with("broken.heic") || (immutable && name.ends_with("png_1.png"));
    EXPECT_EQ(one.files.at(name).bytes == bytes, unchanged) << name;
  }
  for (const char* part : {"sel", "walk"}) {
    if (!immutable) break;
    const std::string failure =
        std::string("tree/COPY/") + part + "/png_1.png: Operation not permitted";
    EXPECT_NE(one.outcome.err.find(failure), std::string::npos) << one.outcome.err;
  }
  EXPECT_EQ(one.flushing.size(), 1U);
  EXPECT_GT(many.flushing.size(), 1U);
}

// Killed while photo writes are out on many threads, each with a journal of its own (HEIC and
// PNG patches in several places, JPEGs rewritten from their grown packet on): the next start
// puts back every file whose write was cut, and each file is then its old self or its new one,
// the new one for every file the run logged; no journal is left.
TEST_F(FormatsCliTest, ARunKilledWithPhotoWritesOutLeavesEachPhotoOldOrNew) {
  constexpr int kPhotos = 600;
  const fs::path heic = Make(kStills[5]);
  ASSERT_EQ(heic.extension(), ".heic");
  const fs::path png = Make(kStills[3]);
  ASSERT_EQ(png.extension(), ".png");
  const fs::path jpeg = Make(kTightJpeg);
  std::map<std::string, Bytes> old_bytes;
  std::map<std::string, Bytes> new_bytes;
  for (const fs::path& made : {heic, png, jpeg}) {
    old_bytes[made.extension().string()] = ReadBytes(made);
    ASSERT_EQ(SetPhotoDate({made.filename().string()}).status, 0);
    new_bytes[made.extension().string()] = ReadBytes(made);
    fs::remove(made);
  }
  std::vector<std::string> names;
  fs::create_directory(Tree() / "photos");
  for (int n = 0; n < kPhotos; ++n) {
    const std::array<const char*, 3> kinds = {".heic", ".png", ".jpg"};
    const std::string extension = kinds[static_cast<std::size_t>(n) % kinds.size()];
    names.push_back("p" + std::to_string(1000 + n) + extension);
    WriteBytes(Tree() / "photos" / names.back(), old_bytes.at(extension));
  }

  testing::RunningRun run(dir_.path(), store_, {"-v", "--photo-date", kEntered, "tree/photos"},
                          {{"STAMPWISE_THREADS", "16"}});
  ASSERT_TRUE(run.Started());
  // Killed once the first photo's line shows: the run is under way, far from its end.
  run.ReadUntil(
      [](const std::string& out) { return out.find("tree/photos/p1") != std::string::npos; });
  run.Signal(SIGKILL);
  run.ReadAll();
  ASSERT_TRUE(WIFSIGNALED(run.Wait())) << run.Out();
  const std::string& out = run.Out();

  const Outcome start = Run({"--help"});
  EXPECT_EQ(start.status, 0) << start.err;
  std::size_t written = 0;
  for (const std::string& name : names) {
    const std::string extension = fs::path(name).extension().string();
    const Bytes bytes = ReadBytes(Tree() / "photos" / name);
    const bool is_new = bytes == new_bytes.at(extension);
    EXPECT_TRUE(is_new || bytes == old_bytes.at(extension)) << name;
    // A logged line ends with the new photo date.
    if (out.find("tree/photos/" + name + "  ") != std::string::npos) {
      EXPECT_TRUE(is_new) << name;
    }
    written += is_new ? 1 : 0;
  }
  EXPECT_GT(written, 0U);
  EXPECT_LT(written, names.size());
  for (const auto& entry : fs::directory_iterator(dir_ / "state" / "stampwise")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("journal-")) << entry.path();
  }
}

// A photo whose sidecar is gone, another file, or changed since the run is left alone, sidecar
// and all, and reported.
TEST_F(FormatsCliTest, APhotoWhoseSidecarChangedSinceTheRunIsLeftAloneByItsUndo) {
  struct AfterRun {
    const char* what;
    const char* command;  // run in the tree after the run, before the undo
    const char* reason;
  };
  const AfterRun cases[] = {
      {"changed", "printf ' ' >>photo.NEF.xmp", "the item was changed again since the run"},
      {"gone", "rm photo.NEF.xmp", "No such file or directory"},
      {"replaced", "cp -p photo.NEF.xmp new.tmp && mv new.tmp photo.NEF.xmp",
       "another item is there now"},
  };
  for (const AfterRun& after : cases) {
    SCOPED_TRACE(after.what);
    const fs::path photo = Make(kStills[2]);
    RunTool("cd " + testing::Quoted(Tree()) + " && " +
            MakeSidecar("photo.NEF.xmp", "2019:01:02 03:04:05"));
    const Outcome run = SetPhotoDate({"photo.NEF"});
    ASSERT_EQ(run.status, 0) << run.err;
    RunTool("cd " + testing::Quoted(Tree()) + " && " + after.command);
    const FileState left = StateBefore(photo);
    const Bytes sidecar_left =
        fs::exists(Tree() / "photo.NEF.xmp") ? ReadBytes(Tree() / "photo.NEF.xmp") : Bytes();

    const Outcome undo = Run({"--undo"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_NE(undo.err.find("photo.NEF: " + std::string(after.reason)), std::string::npos)
        << undo.err;
    EXPECT_EQ(StateAfter(photo), left);
    if (fs::exists(Tree() / "photo.NEF.xmp")) {
      EXPECT_EQ(ReadBytes(Tree() / "photo.NEF.xmp"), sidecar_left);
    }
    fs::remove(photo);
    fs::remove(Tree() / "photo.NEF.xmp");
  }
}

TEST_F(FormatsCliTest, ADamagedSidecarFailsThePhotoAndNeitherChanges) {
  const fs::path photo = Make(kStills[2]);
  const fs::path xmp = Tree() / "photo.xmp";
  testing::WriteFile(xmp, "<x:xmpmeta><unclosed");
  const Bytes bytes = ReadBytes(photo);
  const Outcome outcome = SetPhotoDate({"photo.NEF"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("photo.NEF: the photo's XMP sidecar is damaged"), std::string::npos)
      << outcome.err;
  EXPECT_EQ(ReadBytes(photo), bytes);
  EXPECT_EQ(testing::Contents(xmp), "<x:xmpmeta><unclosed");
}

}  // namespace
}  // namespace stampwise
