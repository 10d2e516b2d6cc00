// exiv2, an independent reader, must read what a patch and a rewrite leave in the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "composer.h"
#include "engine/photo_date.h"
#include "photo/exif_data.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::Bytes;

TDateTime NewDate() { return *EncodeDateTime({2021, 7, 4, 9, 15, 0, 5}); }

bool HaveExiv2() { return std::system("exiv2 --version >/dev/null 2>&1") == 0; }

// Key to value, as "exiv2 -pa" prints them.
std::map<std::string, std::string> Exiv2Values(const std::string& path) {
  std::map<std::string, std::string> values;
  const std::string command =
      "exiv2 -q -pa -K Exif.Image.DateTime -K Exif.Photo.DateTimeOriginal "
      "-K Exif.Photo.DateTimeDigitized -K Exif.Photo.SubSecTimeOriginal "
      "-K Exif.Image.Make -K Exif.Iop.InteroperabilityIndex -K Exif.GPSInfo.GPSVersionID "
      "-K Exif.Thumbnail.JPEGInterchangeFormatLength "
      "-K Xmp.exif.DateTimeOriginal -K Xmp.tiff.DateTime '" +
      path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return values;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const auto key_end = text.find(' ');
    if (key_end == std::string::npos) continue;
    // key, type, count, value separated by runs of blanks
    std::size_t at = key_end;
    for (int field = 0; field < 3 && at != std::string::npos; ++field) {
      at = text.find_first_not_of(' ', at);
      if (field < 2 && at != std::string::npos) at = text.find(' ', at);
    }
    values[text.substr(0, key_end)] = at == std::string::npos ? "" : text.substr(at);
  }
  pclose(pipe);
  return values;
}

class Exiv2CrossCheck : public ::testing::TestWithParam<TEndianness> {
 protected:
  void SetUp() override {
    if (!HaveExiv2()) GTEST_SKIP() << "exiv2 is not installed";
  }
  stampwise::testing::TempDir dir_;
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
    const auto values = Exiv2Values(path_);
    EXPECT_EQ(values.at("Exif.Photo.DateTimeOriginal"), "2021:07:04 09:15:00");
    EXPECT_EQ(values.at("Exif.Image.DateTime"), "2021:07:04 09:15:00");
    EXPECT_EQ(values.at("Exif.Photo.DateTimeDigitized"), "2019:05:06 07:08:10");
    EXPECT_EQ(values.at("Exif.Photo.SubSecTimeOriginal"), "005");
    EXPECT_EQ(values.at("Exif.Image.Make"), "Stampwise Camera");
    EXPECT_EQ(values.at("Exif.Iop.InteroperabilityIndex"), "R98");
    EXPECT_EQ(values.at("Exif.GPSInfo.GPSVersionID"), "2.2.0.0");
    EXPECT_TRUE(values.count("Exif.Thumbnail.JPEGInterchangeFormatLength"));
    EXPECT_EQ(values.at("Xmp.exif.DateTimeOriginal"), "2021-07-04T09:15:00.005");
    EXPECT_EQ(values.at("Xmp.tiff.DateTime"), "2021-07-04T09:15:00.005");
    EXPECT_EQ(testing::ScanData(testing::ReadFile(path_)), testing::ScanData(before));
  }
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, Exiv2CrossCheck,
                         ::testing::Values(TEndianness::SmallEndian, TEndianness::BigEndian),
                         [](const auto& param_info) {
                           return param_info.param == TEndianness::SmallEndian ? "II" : "MM";
                         });

}  // namespace
}  // namespace stampwise
