// exiv2 and exiftool, independent readers, must read what a patch and a rewrite leave in the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "composer.h"
#include "engine/photo_date.h"
#include "photo/exif_data.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::Bytes;

// The last field is milliseconds. Those 5 ms make the write visible below the second: EXIF shows
// them as "005" and XMP as ".005". The result is dereferenced unchecked because the fields are a
// fixed, valid date.
TDateTime NewDate() { return *EncodeDateTime({2021, 7, 4, 9, 15, 0, 5}); }

bool HaveExiv2() { return std::system("exiv2 --version >/dev/null 2>&1") == 0; }
bool HaveExiftool() { return std::system("exiftool -ver >/dev/null 2>&1") == 0; }

// What a command prints, line by line.
std::vector<std::string> OutputLines(const std::string& command) {
  std::vector<std::string> lines;
  // A pipe that cannot be opened gives the same empty list as a command that prints nothing, and
  // the exit status is dropped, so callers judge a run by its lines alone.
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  // fgets keeps the line end, which the caller strips. A line of more than 1023 characters arrives
  // as several entries.
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
  pclose(pipe);
  return lines;
}

// Key to value, as "exiv2 -pa" prints them; the selected keys, or every one with unknown tags.
std::map<std::string, std::string> Exiv2Values(const std::string& path, bool every_key = false) {
  std::map<std::string, std::string> values;
  const std::string keys = every_key
                               ? "-u "
                               : "-K Exif.Image.DateTime -K Exif.Photo.DateTimeOriginal "
                                 "-K Exif.Photo.DateTimeDigitized -K Exif.Photo.SubSecTimeOriginal "
                                 "-K Exif.Image.Make -K Exif.Iop.InteroperabilityIndex "
                                 "-K Exif.GPSInfo.GPSVersionID "
                                 "-K Exif.Thumbnail.JPEGInterchangeFormatLength "
                                 "-K Xmp.exif.DateTimeOriginal -K Xmp.tiff.DateTime ";
  // Error messages are merged into the output, where one would become an entry under its first
  // word. The path stands in single quotes, so it must not contain one.
  const std::string command = "exiv2 -q -pa " + keys + "'" + path + "' 2>&1";
  for (std::string text : OutputLines(command)) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const auto key_end = text.find(' ');
    if (key_end == std::string::npos) continue;
    // key, type, count, value separated by runs of blanks
    std::size_t at = key_end;
    // "Exif.Image.Make   Ascii  17  Stampwise Camera" is walked like this: field 0 steps over
    // "Ascii", field 1 over "17", and field 2 stops at the first letter of the value, so blanks
    // inside the value stay.
    for (int field = 0; field < 3 && at != std::string::npos; ++field) {
      at = text.find_first_not_of(' ', at);
      if (field < 2 && at != std::string::npos) at = text.find(' ', at);
    }
    // Trailing blanks are gone by now, so a line with an empty value ends at its count and the
    // position runs out: the key is kept with "". A key printed twice keeps its last value.
    values[text.substr(0, key_end)] = at == std::string::npos ? "" : text.substr(at);
  }
  return values;
}

// Each test runs once per byte order, with its own directory and photo, so no run sees what
// another one left.
class Exiv2CrossCheck : public ::testing::TestWithParam<TEndianness> {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running.
    if (!HaveExiv2()) GTEST_SKIP() << "exiv2 is not installed";
  }
  stampwise::testing::TempDir dir_;
  // Members are initialised in the order they are declared, so dir_ must stay above path_. The
  // name "photo" comes back below in the name of the extracted thumbnail.
  std::string path_ = (dir_ / "photo.jpg").string();
};

TEST_P(Exiv2CrossCheck, PatchAndRewriteAreReadBack) {
  const std::string packet = testing::XmpPacket(
      "exif:DateTimeOriginal=\"2019-01-01T10:00:00\" tiff:DateTime=\"2019-01-01T10:00:00\"", "",
      64);
  for (const bool rewrite : {false, true}) {
    SCOPED_TRACE(rewrite ? "rewrite" : "patch");
    const Bytes before =
        testing::MakeJpeg({testing::ExifSegment(testing::CameraTiff(GetParam()).Build()),
                           testing::XmpSegment(packet)},
                          64, 48);
    // The original is written again for each way of saving, so the rewrite does not start from a
    // file that already holds the new dates.
    testing::WriteFile(path_, before);
    const std::u16string file = platform::PathFromNative(path_);
    if (rewrite) {
      TExifData data;
      ASSERT_TRUE(data.LoadFromGraphic(file));
      data.SetDateTimeOriginal(NewDate());
      data.SetDateTime(NewDate());
      data.SaveToGraphic(file);
    } else {
      TExifDataPatcher patcher(file);
      patcher.SetDateTimeOriginal(NewDate());
      patcher.SetDateTime(NewDate());
      patcher.CloseFile(true);
    }
    // The map is const and read with at(), so a key exiv2 no longer prints throws and fails the
    // test at once.
    const auto values = Exiv2Values(path_);
    EXPECT_EQ(values.at("Exif.Photo.DateTimeOriginal"), "2021:07:04 09:15:00");
    EXPECT_EQ(values.at("Exif.Image.DateTime"), "2021:07:04 09:15:00");
    // This date is never set here, so it must keep its old value while its neighbours change.
    EXPECT_EQ(values.at("Exif.Photo.DateTimeDigitized"), "2019:05:06 07:08:10");
    EXPECT_EQ(values.at("Exif.Photo.SubSecTimeOriginal"), "005");
    EXPECT_EQ(values.at("Exif.Image.Make"), "Stampwise Camera");
    EXPECT_EQ(values.at("Exif.Iop.InteroperabilityIndex"), "R98");
    EXPECT_EQ(values.at("Exif.GPSInfo.GPSVersionID"), "2.2.0.0");
    EXPECT_TRUE(values.count("Exif.Thumbnail.JPEGInterchangeFormatLength"));
    EXPECT_EQ(values.at("Xmp.exif.DateTimeOriginal"), "2021-07-04T09:15:00.005");
    EXPECT_EQ(values.at("Xmp.tiff.DateTime"), "2021-07-04T09:15:00.005");
    // Both ways of saving may touch metadata only: the compressed image data must equal that of
    // the original.
    EXPECT_EQ(testing::ScanData(testing::ReadFile(path_)), testing::ScanData(before));
  }
}

TEST_P(Exiv2CrossCheck, RewriteKeepsStripThumbnailAndMakerNoteBytes) {
  using enum testing::MakerNoteLayout;
  for (const testing::MakerNoteLayout layout : {Headerless, Nikon}) {
    SCOPED_TRACE(layout == Headerless ? "headerless maker note" : "Nikon maker note");
    testing::TiffComposer tiff(GetParam());
    const int exif = tiff.AddDirectory();
    const int ifd1 = tiff.AddDirectory();
    // Dates without their closing zero cannot be patched, so the block is rewritten.
    tiff.Ascii(exif, kTagDateTimeOriginal, "2004:01:01 00:00:00", false);
    // The make, which tells the readers how to read the note, comes first.
    testing::AddMakerNotePastItsEnd(tiff, exif, 6000, layout, TEndianness::BigEndian);
    // Twelve characters and a closing zero make 13 bytes, so data placed straight after them would
    // start at an odd offset. The exiftool check at the end looks for that.
    tiff.Ascii(exif, 0xA420, "odd-sized id");
    tiff.Ascii(0, 272, "Camera of 2004");
    tiff.Ascii(0, kTagDateTime, "2004:01:01 00:00:00", false);
    tiff.Pointer(0, kTagExifPointer, exif);
    tiff.Link(0, ifd1);
    tiff.StripThumbnail(ifd1, 40, 30, 8);
    const Bytes before = testing::MakeJpeg({testing::ExifSegment(tiff.Build())}, 64, 48);
    testing::WriteFile(path_, before);
    // exiv2 -et writes the thumbnail beside the photo, as a TIFF file made of the strips.
    const std::string copy = (dir_ / "before.jpg").string();
    // The save below overwrites the photo, so the old thumbnail is extracted from a second file.
    // exiv2 names its output after the photo, which keeps before-thumb.tif and photo-thumb.tif
    // apart.
    testing::WriteFile(copy, before);
    OutputLines("exiv2 -q -f -et '" + copy + "'");
    const auto old_values = Exiv2Values(path_, true);
    // Proves that exiv2 decodes the maker note before the save. Without such a key the comparison
    // below could pass with no maker note entry in it.
    ASSERT_TRUE(
        old_values.count(layout == Headerless ? "Exif.Canon.OwnerName" : "Exif.Nikon3.0x0e22"));

    TExifData data;
    const std::u16string file = platform::PathFromNative(path_);
    ASSERT_TRUE(data.LoadFromGraphic(file));
    data.SetDateTimeOriginal(NewDate());
    data.SetDateTime(NewDate());
    data.SaveToGraphic(file);

    // Not const, so that operator[] turns a missing key into an empty text, which fails the
    // expectation without throwing.
    auto new_values = Exiv2Values(path_, true);
    EXPECT_EQ(new_values["Exif.Photo.DateTimeOriginal"], "2021:07:04 09:15:00");
    EXPECT_EQ(new_values["Exif.Image.DateTime"], "2021:07:04 09:15:00");
    EXPECT_EQ(new_values["Exif.Thumbnail.Compression"], "Uncompressed");
    // Everything else reads as before, but for the offsets that moved.
    const std::set<std::string> changed = {"Exif.Photo.DateTimeOriginal", "Exif.Image.DateTime",
                                           "Exif.Image.ExifTag", "Exif.Thumbnail.StripOffsets"};
    // Walks the old keys only: a lost or altered value fails, while a key that is new after the
    // save goes unnoticed.
    for (const auto& [key, value] : old_values) {
      if (changed.count(key)) continue;
      if (new_values.count(key)) {
        EXPECT_EQ(new_values.at(key), value) << key;
      } else {
        // Comparing the lost key with an empty text is a way to fail and print its name.
        EXPECT_STREQ(key.c_str(), "") << "no longer read";
      }
    }
    OutputLines("exiv2 -q -f -et '" + path_ + "'");
    const Bytes thumbnail = testing::ReadFile((dir_ / "photo-thumb.tif").string());
    // Two empty results would compare equal, so there must be content first.
    EXPECT_FALSE(thumbnail.empty());
    EXPECT_EQ(thumbnail, testing::ReadFile((dir_ / "before-thumb.tif").string()));
    EXPECT_EQ(testing::ScanData(testing::ReadFile(path_)), testing::ScanData(before));
    if (HaveExiftool()) {
      for (const std::string& warning :
           OutputLines("exiftool -validate -warning -a -s3 '" + path_ + "'")) {
        EXPECT_EQ(warning.find("Odd offset"), std::string::npos) << warning;
      }
    }
  }
}

// The byte order marks of TIFF serve as test name suffixes, as in
// ByteOrders/Exiv2CrossCheck.PatchAndRewriteAreReadBack/II.
INSTANTIATE_TEST_SUITE_P(ByteOrders, Exiv2CrossCheck,
                         ::testing::Values(TEndianness::SmallEndian, TEndianness::BigEndian),
                         [](const auto& param_info) {
                           return param_info.param == TEndianness::SmallEndian ? "II" : "MM";
                         });

}  // namespace
}  // namespace stampwise
