/*
 * Writes snapshots back to disk and checks the result. Each test reads an item with ReadInfo,
 * changes fields of the TCurrent, calls WriteInfo with the file and folder settings, and then
 * usually reads the item again into a fresh TCurrent, so that the values compared come from the
 * disk. The settings decide what is written: a changed stamp has no effect unless DateTime is on
 * for that kind of item. The fixture sets the zone to UTC, so the local texts in the tests are
 * also the UTC times on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/current.h"
#include "engine/run_fixture.h"
#include "engine/stamp_text.h"
#include "model/constants.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::At;
using testing::U16;

class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStartTime(At("2025-12-09 12:00:00")); }

  // Reads the item and asks for the given local stamps, as the change computation leaves them.
  TCurrent Stamped(const std::filesystem::path& path, const char* created, const char* modified,
                   const char* accessed) {
    TCurrent item;
    // The read must come before the assignments, because it fills the same three stamps. EXPECT is
    // used since the ASSERT macros need a function returning void.
    EXPECT_TRUE(item.ReadInfo(U16(path)));
    item.CreatedDT = At(created);
    item.ModifiedDT = At(modified);
    item.AccessedDT = At(accessed);
    return item;
  }

  testing::ScopedTimeZone zone_{"UTC"};
  stampwise::testing::TempDir dir_;
  TFile files_;
  TFolder folders_;
};

// Fractions are cut, not rounded: 04:05:06.789 comes back as 04:05:06.000, not 04:05:07.
TEST_F(WriterTest, StampsAreWrittenToTheWholeSecond) {
  const auto path = dir_ / "a.txt";
  testing::WriteFile(path);
  files_.DateTime = true;
  TCurrent item =
      Stamped(path, "2020-01-02 03:04:05.678", "2021-02-03 04:05:06.789", "2022-03-04 05:06:07.5");
  ASSERT_TRUE(item.WriteInfo(files_, folders_).ok());
  TCurrent read;
  ASSERT_TRUE(read.ReadInfo(U16(path)));
  EXPECT_EQ(testing::Text(read.ModifiedDT), "2021-02-03 04:05:06.000");
  EXPECT_EQ(testing::Text(read.AccessedDT), "2022-03-04 05:06:07.000");
}

#ifndef _WIN32
// A created time that stays as read is left alone; any other one is written, also one that
// differs from it only by its fraction of a second. (Wine's volumes show no created time of
// their own, so this runs where the stamps are the system's.)
TEST_F(WriterTest, CreatedTimeIsWrittenWhenItDiffersFromTheOneRead) {
  const auto path = dir_ / "a.txt";
  files_.DateTime = true;
  const struct {
    const char* created;  // null: as read
    const char* expected;
  } cases[] = {
      {nullptr, "2020-01-02 03:04:05.000"},
      {"2018-07-08 09:10:11", "2018-07-08 09:10:11.000"},
      {"2020-01-02 03:04:05.400", "2020-01-02 03:04:05.000"},
  };
  for (const auto& c : cases) {
    testing::WriteFile(path);
    // Each round first brings the file to the same known stamps, so the created time read next is
    // 03:04:05 whatever the previous round wrote.
    TCurrent seed =
        Stamped(path, "2020-01-02 03:04:05", "2020-01-02 03:04:05", "2020-01-02 03:04:05");
    ASSERT_TRUE(seed.WriteInfo(files_, folders_).ok());
    TCurrent item;
    ASSERT_TRUE(item.ReadInfo(U16(path)));
    // With null, CreatedDT stays exactly as ReadInfo left it, which is the case where the created
    // time is left alone.
    if (c.created != nullptr) item.CreatedDT = At(c.created);
    // The modified time changes in every round, so the write has work to do even when the created
    // time stays.
    item.ModifiedDT = At("2023-03-03 03:03:03");
    ASSERT_TRUE(item.WriteInfo(files_, folders_).ok()) << c.expected;
    TCurrent read;
    ASSERT_TRUE(read.ReadInfo(U16(path)));
    EXPECT_EQ(testing::Text(read.CreatedDT), c.expected);
    EXPECT_EQ(testing::Text(read.ModifiedDT), "2023-03-03 03:03:03.000") << c.expected;
  }
}
#endif

// A read-only file has to accept new stamps and still be read-only afterwards, so any lifting of
// the attribute during the write must be undone.
TEST_F(WriterTest, ReadOnlyFileRestampedEndsReadOnly) {
  const auto path = dir_ / "locked.txt";
  testing::WriteFile(path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  files_.DateTime = true;
  TCurrent item =
      Stamped(path, "2019-05-05 10:00:00", "2019-05-05 10:00:00", "2019-05-06 11:00:00");
  // Without this check the test could pass on an ordinary file and prove nothing about read-only
  // ones.
  ASSERT_TRUE(item.readonly);
  ASSERT_TRUE(item.WriteInfo(files_, folders_).ok());
  TCurrent read;
  ASSERT_TRUE(read.ReadInfo(U16(path)));
  EXPECT_TRUE(read.readonly);
  EXPECT_EQ(testing::Text(read.ModifiedDT), "2019-05-05 10:00:00.000");
  EXPECT_EQ(testing::Text(read.AccessedDT), "2019-05-06 11:00:00.000");
}

TEST_F(WriterTest, AttributesAreWrittenLastAndWithoutStampsWhenNoneAreAsked) {
  const auto path = dir_ / "b.txt";
  testing::WriteFile(path);
  TCurrent item;
  ASSERT_TRUE(item.ReadInfo(U16(path)));
  // The stamp found on disk is kept for the comparison at the end, as the snapshot's own value is
  // overwritten on the next line.
  const TDateTime modified = item.ModifiedDT;
  item.ModifiedDT = At("2001-01-01 00:00:00");  // not written: DateTime is off
  // The bit is added to the attributes just read, so the others are written back unchanged.
  item.Attributes |= platform::kAttrReadOnly;
  ASSERT_TRUE(item.WriteInfo(files_, folders_).ok());
  TCurrent read;
  ASSERT_TRUE(read.ReadInfo(U16(path)));
  EXPECT_TRUE(read.readonly);
  EXPECT_EQ(read.ModifiedDT, modified);
}

TEST_F(WriterTest, FolderStampsAreWritten) {
  const auto path = dir_ / "folder";
  std::filesystem::create_directory(path);
  // Only the folder settings ask for stamps here; those for files stay at their defaults, which
  // shows that the item's kind selects the settings.
  folders_.DateTime = true;
  TCurrent item =
      Stamped(path, "2018-08-08 08:08:08", "2018-08-08 08:08:08", "2018-08-09 09:09:09");
  ASSERT_FALSE(item.IsFile);
  ASSERT_TRUE(item.WriteInfo(files_, folders_).ok());
  TCurrent read;
  ASSERT_TRUE(read.ReadInfo(U16(path)));
  EXPECT_EQ(testing::Text(read.ModifiedDT), "2018-08-08 08:08:08.000");
}

TEST_F(WriterTest, NameCaseChangeRenamesTheEntryInPlace) {
  const struct {
    bool folder;
    const char* before;
    const char* after;
  } cases[] = {
      {false, "report.txt", "REPORT.TXT"},
      {true, "photos", "Photos"},
  };
  for (const auto& c : cases) {
    const auto path = dir_ / c.before;
    if (c.folder) {
      std::filesystem::create_directory(path);
    } else {
      testing::WriteFile(path);
    }
    // Stamps too: the item is still reached under its old name before the rename.
    TCurrent item =
        Stamped(path, "2017-07-07 07:07:07", "2017-07-07 07:07:07", "2017-07-07 07:07:07");
    // Only the target name changes, and only after the read. WriteInfo therefore has to know the
    // old name from the snapshot itself.
    item.FullName = U16(dir_ / c.after);
    files_.NameList = folders_.NameList = 32;
    files_.DateTime = folders_.DateTime = true;
    ASSERT_TRUE(item.WriteInfo(files_, folders_).ok()) << c.before;
    // The directory is listed instead of looking up a path, because a file system that ignores
    // case would find the entry under either spelling.
    const auto names = testing::Names(dir_.path());
    EXPECT_NE(std::find(names.begin(), names.end(), c.after), names.end()) << c.after;
    EXPECT_EQ(std::find(names.begin(), names.end(), c.before), names.end()) << c.before;
    // 1499411227 is 2017-07-07 07:07:07 UTC, the stamp asked for above, so the rename has not cost
    // the item its date.
    EXPECT_EQ(testing::Entry(dir_ / c.after).modified, testing::FileTimeOfUnix(1499411227));
  }
}

TEST_F(WriterTest, PhotoDateWriteKeepsTheComputedStamps) {
  const auto path = dir_ / "photo.jpg";
  testing::WriteFile(path, testing::JpegWithDateTime("2015:06:01 10:00:00"));
  TCurrent item =
      Stamped(path, "2012-01-01 00:00:00", "2012-01-02 03:04:05", "2012-01-03 00:00:00");
  // Stamped leaves Photo alone, so it still holds the date from the picture, 2015-06-01. These two
  // checks make sure there is a date to replace.
  ASSERT_TRUE(item.HasExif);
  ASSERT_EQ(testing::Text(item.Photo), "2015-06-01 10:00:00.000");
  files_.DateTime = true;
  files_.Photo.Date = files_.Photo.Time = true;
  item.Photo = At("2020-02-02 02:02:02");
  ASSERT_TRUE(item.WriteInfo(files_, folders_).ok());
  TCurrent read;
  ASSERT_TRUE(read.ReadInfo(U16(path)));
  EXPECT_EQ(testing::Text(read.Photo), "2020-02-02 02:02:02.000");
  // The contents changed after the stamps were set; they are set again.
  EXPECT_EQ(testing::Text(read.ModifiedDT), "2012-01-02 03:04:05.000");
}

TEST_F(WriterTest, VanishedItemFails) {
  const auto path = dir_ / "gone.txt";
  testing::WriteFile(path);
  // The write must fail both when stamps are asked for and when only an attribute is to change.
  const struct { bool date_time; } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    // The previous round removed the file, so it has to exist again before it can be read.
    testing::WriteFile(path);
    files_.DateTime = c.date_time;
    TCurrent item;
    ASSERT_TRUE(item.ReadInfo(U16(path)));
    // With DateTime off, this changed attribute is what gives the write something to do.
    item.Attributes |= platform::kAttrReadOnly;
    // Removing the item between read and write leaves a snapshot that is complete but no longer
    // has anything on disk behind it.
    std::filesystem::remove(path);
    EXPECT_FALSE(item.WriteInfo(files_, folders_).ok()) << c.date_time;
  }
  // Never found at all: the snapshot of a folder, whose write fails.
  TCurrent missing;
  // The last round has removed the file and left the file settings without DateTime, so the write
  // fails even though the test changes nothing in the snapshot.
  ASSERT_FALSE(missing.ReadInfo(U16(path)));
  EXPECT_FALSE(missing.WriteInfo(files_, folders_).ok());
}

}  // namespace
}  // namespace stampwise
