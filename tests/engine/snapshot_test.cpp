/*
 * Reads real files, folders and links in a temporary directory through TCurrent::ReadInfo and
 * checks the fields it fills in. The start time is shared state outside the snapshot: SetUp fixes
 * it before each fixture test, because dates that cannot be read fall back to it. The last tests
 * pin a time zone and check that a stamp is converted with the offset of its own date, both
 * through ReadInfo and in the two conversion functions directly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/current.h"
#include "engine/run_fixture.h"
#include "engine/stamp_conversion.h"
#include "engine/stamp_text.h"
#include "model/constants.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::FileTimeOfUnix;
using testing::U16;

// The whole part counts days and the fraction is the time of day, so .5 is noon.
constexpr TDateTime kStart = 46000.5;  // 2025-12-09 12:00

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStartTime(kStart); }
  stampwise::testing::TempDir dir_;
  TCurrent current_;
};

TEST_F(SnapshotTest, MissingItemGivesTheDefaultsOfAFolder) {
  // Values left by an earlier read are imitated here, to prove that a failed read resets them
  // instead of keeping them.
  current_.IsFile = true;
  current_.Attributes = 7;
  const std::u16string missing = U16(dir_ / "missing.txt");
  EXPECT_FALSE(current_.ReadInfo(missing));
  EXPECT_EQ(current_.FullName, missing);
  EXPECT_FALSE(current_.IsFile);
  EXPECT_EQ(current_.Attributes, 0u);
  EXPECT_EQ(current_.Size, 0u);
  for (TDateTime stamp :
       {current_.CreatedDT, current_.ModifiedDT, current_.AccessedDT, current_.Photo}) {
    EXPECT_EQ(stamp, kStart);
  }
}

TEST_F(SnapshotTest, ReadsNameKindSizeAndAttributes) {
  testing::WriteFile(dir_ / "Report.txt", "12345");
  std::filesystem::permissions(dir_ / "Report.txt", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  ASSERT_TRUE(current_.ReadInfo(U16(dir_ / "Report.txt")));
  EXPECT_EQ(current_.FullName, U16(dir_ / "Report.txt"));
  EXPECT_TRUE(current_.IsFile);
  EXPECT_EQ(current_.Size, 5u);
  EXPECT_TRUE(current_.readonly);
  EXPECT_FALSE(current_.IsDirLink);
  EXPECT_FALSE(current_.IsPhoto);

  // The same object is read again, so IsFile has to change from true to false.
  ASSERT_TRUE(current_.ReadInfo(U16(dir_.path())));
  EXPECT_FALSE(current_.IsFile);
  EXPECT_FALSE(current_.IsDirLink);
}

// The name alone decides, without regard to case and by the last extension: "d.jpg.txt" is no
// photo, nor is "jpg", which has no dot. A folder is never one, even when called "album.jpg".
TEST_F(SnapshotTest, OnlyFilesWithAJpegExtensionArePhotos) {
  const struct {
    const char* name;
    bool folder;
    bool photo;
  } cases[] = {
      {"photo.JPEG", false, true}, {"a.jpg", false, true}, {"b.Jpe", false, true},
      {"c.jfif", false, false},    {"jpg", false, false},  {"d.jpg.txt", false, false},
      {"album.jpg", true, false},
  };
  for (const auto& c : cases) {
    const auto path = dir_ / c.name;
    if (c.folder) {
      std::filesystem::create_directory(path);
    } else {
      testing::WriteFile(path, "not a jpeg");
    }
    ASSERT_TRUE(current_.ReadInfo(U16(path))) << c.name;
    EXPECT_EQ(current_.IsPhoto, c.photo) << c.name;
    // Not a JPEG inside: no EXIF date, the photo date stays the start time.
    EXPECT_FALSE(current_.HasExif) << c.name;
    EXPECT_EQ(current_.Photo, kStart) << c.name;
  }
}

// The sizes lie on both sides of the 32-bit limit. Cut to 32 bits, 0x100000000 would read as 0 and
// 0x180000001 as 0x80000001.
TEST_F(SnapshotTest, SizeKeepsFilesOfFourGibibytesAndMoreWhole) {
  const struct {
    std::uintmax_t size;
    std::uint64_t expected;
  } cases[] = {
      {0xFFFFFFFEu, 0xFFFFFFFEu},
      {0xFFFFFFFFu, 0xFFFFFFFFu},
      {0x100000000u, 0x100000000u},
      {0x180000001u, 0x180000001u},
  };
  for (const auto& c : cases) {
    const auto path = dir_ / "big.bin";
    testing::WriteFile(path, "");
    // Growing an empty file sets its length without writing gigabytes of data. Where that is
    // refused, the skip leaves the whole test, including the sizes still to come.
    std::error_code error;
    std::filesystem::resize_file(path, c.size, error);
    if (error) GTEST_SKIP() << "no sparse files here: " << error.message();
    ASSERT_TRUE(current_.ReadInfo(U16(path)));
    EXPECT_EQ(current_.Size, c.expected) << c.size;
  }
}

TEST_F(SnapshotTest, DirectoryLinkIsAFolderLinkAndFileLinkIsAFile) {
  std::filesystem::create_directory(dir_ / "target");
  testing::WriteFile(dir_ / "target.txt");
  std::error_code error;
  std::filesystem::create_symlink(dir_ / "target.txt", dir_ / "file-link", error);
  if (error || !testing::MakeDirectoryLink(dir_ / "target", dir_ / "junction")) {
    GTEST_SKIP() << "no links here";
  }

  ASSERT_TRUE(current_.ReadInfo(U16(dir_ / "junction")));
  EXPECT_FALSE(current_.IsFile);
  EXPECT_TRUE(current_.IsDirLink);
  ASSERT_TRUE(current_.ReadInfo(U16(dir_ / "file-link")));
  // A link to a file is described by its target's kind; only a link to a directory sets IsDirLink.
  EXPECT_TRUE(current_.IsFile);
  EXPECT_FALSE(current_.IsDirLink);
}

#ifndef _WIN32
TEST_F(SnapshotTest, SummerStampReadInWinterShowsSummerTime) {
  testing::ScopedTimeZone berlin("Europe/Berlin");
  const auto path = dir_ / "summer.txt";
  testing::WriteFile(path);
  // 2026-07-15 12:00:00.250 UTC is 14:00 in Berlin (summer time), whatever the date of reading;
  // 2026-01-15 12:00 UTC is 13:00.
  testing::SetStamps(path, FileTimeOfUnix(1784116800, 250), FileTimeOfUnix(1768478400));
  ASSERT_TRUE(current_.ReadInfo(U16(path)));
  // The milliseconds survive reading, although writing drops them.
  EXPECT_EQ(testing::Text(current_.ModifiedDT), "2026-07-15 14:00:00.250");
  EXPECT_EQ(testing::Text(current_.AccessedDT), "2026-01-15 13:00:00.000");
}

TEST(StampConversion, LocalToUtcFollowsTheStampsOwnDateAndCutsMilliseconds) {
  testing::ScopedTimeZone berlin("Europe/Berlin");
  // The .999 is cut, not rounded up, so 14:00:00.999 less two hours gives exactly 12:00:00 UTC.
  // The opposite direction below keeps its 250 milliseconds.
  EXPECT_EQ(LocalDTToUTC(testing::At("2026-07-15 14:00:00.999")), FileTimeOfUnix(1784116800));
  EXPECT_EQ(LocalDTToUTC(testing::At("2026-01-15 13:00:00")), FileTimeOfUnix(1768478400));
  EXPECT_EQ(UTCToLocalDT(FileTimeOfUnix(1784116800, 250)), testing::At("2026-07-15 14:00:00.250"));
}
#endif

}  // namespace
}  // namespace stampwise
