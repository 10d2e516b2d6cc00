// A rewrite that fails part-way leaves the old photo whole.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>

#include "composer.h"
#include "photo/errors.h"
#include "photo/exif_data.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::Bytes;
using testing::TiffComposer;

TEST(SafeWrite, LargePhotoIsReplacedWholeAndLeavesNoOtherFile) {
  stampwise::testing::TempDir dir;
  const std::string path = (dir / "large.jpg").string();
  TiffComposer tiff;
  // This date is 19 characters stored without a closing zero. Saving stores a 20-byte date, hence
  // the size check below for exactly one byte more.
  tiff.Ascii(0, kTagDateTime, "2000:01:01 00:00:00", false);
  Bytes before = testing::MakeJpeg({testing::ExifSegment(tiff.Build())});
  before.resize(20'000'000, 0x5A);  // data after the end of the image is carried over too
  testing::WriteFile(path, before);
  const std::u16string file = platform::PathFromNative(path);
  TExifData data;
  ASSERT_TRUE(data.LoadFromGraphic(file));
  data.SetDateTime(*EncodeDateTime({2021, 7, 4, 9, 15, 0, 0}));
  data.SaveToGraphic(file);
  const Bytes after = testing::ReadFile(path);
  EXPECT_EQ(after.size(), before.size() + 1);
  // The tails are lined up from the end because everything behind the metadata has moved by one
  // byte.
  EXPECT_TRUE(std::equal(before.end() - 1'000'000, before.end(), after.end() - 1'000'000));
  // A count of one means the photo is alone in its folder, with no temporary or backup file beside
  // it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

#if !defined(_WIN32)
TDateTime NewDate() { return *EncodeDateTime({2021, 7, 4, 9, 15, 0, 5}); }

// Runs the write in a child whose files may not grow past limit bytes, so that writing the new
// contents stops part-way. Returns true when the write reported its failure.
bool FailsPartWay(const std::function<void()>& write, rlim_t limit) {
  // The size limit binds a whole process, so it is set in a child and the test process keeps its
  // own.
  const pid_t child = fork();
  if (child == 0) {
    // By default SIGXFSZ kills the process. Once it is ignored, the write call fails with an error
    // that the code under test can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    setrlimit(RLIMIT_FSIZE, &small);
    try {
      write();
    } catch (const ExifError&) {
      // _exit runs no exit handlers or destructors and does not flush the output buffers copied
      // from the parent.
      _exit(0);
    }
    // Reached when the write returned normally, which means the limit never stopped it.
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal did not exit, so a crash counts as false rather than as a reported
  // failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SafeWrite, InterruptedRewriteKeepsTheOldPhoto) {
  stampwise::testing::TempDir dir;
  const std::string path = (dir / "photo.jpg").string();
  TiffComposer tiff;
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2000:01:01 00:00:00", false);
  const Bytes before = testing::MakeJpeg({testing::ExifSegment(tiff.Build())}, 64, 64);
  testing::WriteFile(path, before);
  const std::u16string file = platform::PathFromNative(path);
  // Half the photo's size is too little for the complete new contents. The child works on the same
  // path, so the parent can inspect the result afterwards.
  EXPECT_TRUE(FailsPartWay(
      [&] {
        TExifData data;
        data.LoadFromGraphic(file);
        data.SetDateTimeOriginal(NewDate());
        data.SaveToGraphic(file);
      },
      before.size() / 2));
  EXPECT_EQ(testing::ReadFile(path), before);
}

TEST(SafeWrite, InterruptedGrowthOfThePacketKeepsTheOldPhoto) {
  stampwise::testing::TempDir dir;
  const std::string path = (dir / "photo.jpg").string();
  // The packet's date has 19 characters and its replacement, 2021-07-04T09:15:00.005, has 23, so
  // the text cannot keep its length.
  const Bytes before = testing::MakeJpeg(
      {testing::ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build()),
       testing::XmpSegment(testing::XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\""))},
      64, 64);
  testing::WriteFile(path, before);
  const std::u16string file = platform::PathFromNative(path);
  EXPECT_TRUE(FailsPartWay(
      [&] {
        TExifDataPatcher patcher(file);
        patcher.SetDateTimeOriginal(NewDate());
        patcher.CloseFile(true);
      },
      before.size() / 2));
  EXPECT_EQ(testing::ReadFile(path), before);
}
#endif

}  // namespace
}  // namespace stampwise
