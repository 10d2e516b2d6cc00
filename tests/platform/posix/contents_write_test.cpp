/*
 * Checks renaming by letter case, reading whole files, replacing contents and patching bytes on
 * POSIX. Replacement writes over the file itself, so the tests compare inode, mode, owner and
 * extended attributes before and after, and list the folder to catch stray files. Refused
 * operations are followed by a look at the old contents, which must be whole. Tests that need
 * another user or a scratch volume skip without root.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/file_system.h"
#include "posix_test_support.h"
#include "support/path_calls.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

using testing::PatchFileBytes;
using testing::ReadWholeFile;
using testing::RenameItem;
using testing::ReplaceFileContents;

using testing::Bytes;
using testing::U16;

// Directory iteration has no set order, so the names are sorted to make them comparable with a
// fixed list.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class RenameItemTest : public ::testing::Test {
 protected:
  RenameItemTest() { testing::WriteFile(dir_ / "report.txt", "lower"); }
  testing::TempDir dir_;
};

TEST_F(RenameItemTest, GivesTheEntryTheNewLetterCase) {
  ASSERT_TRUE(RenameItem(U16(dir_ / "report.txt"), U16(dir_ / "Report.TXT")));
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"Report.TXT"});
  EXPECT_EQ(testing::ReadFile(dir_ / "Report.TXT"), "lower");
  // Renaming to the very same name counts as success, not as a clash with an existing entry.
  EXPECT_TRUE(RenameItem(U16(dir_ / "Report.TXT"), U16(dir_ / "Report.TXT")));
}

TEST_F(RenameItemTest, NeverReplacesAnotherEntry) {
  testing::WriteFile(dir_ / "REPORT.TXT", "upper");
  // Both names exist on a case-sensitive volume and differ only in case, so the rename would
  // destroy the other file.
  EXPECT_FALSE(RenameItem(U16(dir_ / "report.txt"), U16(dir_ / "REPORT.TXT")));
  EXPECT_EQ(testing::ReadFile(dir_ / "report.txt"), "lower");
  EXPECT_EQ(testing::ReadFile(dir_ / "REPORT.TXT"), "upper");
  // Two names of one file are still two entries.
  std::filesystem::remove(dir_ / "REPORT.TXT");
  std::filesystem::create_hard_link(dir_ / "report.txt", dir_ / "REPORT.TXT");
  // For two hard links to one file, POSIX rename() does nothing and reports success. Both names
  // would remain, so the clash has to be reported as a failure here too.
  EXPECT_FALSE(RenameItem(U16(dir_ / "report.txt"), U16(dir_ / "REPORT.TXT")));
  EXPECT_EQ(Listing(dir_.path()), (std::vector<std::string>{"REPORT.TXT", "report.txt"}));
}

TEST_F(RenameItemTest, RefusesAnythingButACaseChange) {
  // The first request changes more than letter case, although the target is free; the second is a
  // pure case change, but of a file that does not exist.
  EXPECT_FALSE(RenameItem(U16(dir_ / "report.txt"), U16(dir_ / "summary.txt")));
  EXPECT_FALSE(RenameItem(U16(dir_ / "missing.txt"), U16(dir_ / "MISSING.TXT")));
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"report.txt"});
}

class ContentsTest : public ::testing::Test {
 protected:
  ContentsTest() {
    testing::WriteFile(file_, "0123456789");
    ::chmod(file_.c_str(), 0640);
    // The length of 5 keeps the terminating zero byte in the stored value; without it the string
    // would end after "0x20".
    testing::SetXattr(file_, "user.DOSATTRIB", Bytes(std::string("0x20\0", 5)));
    testing::SetXattr(file_, "user.comment", Bytes("kept"));
  }
  testing::TempDir dir_;
  std::filesystem::path file_ = dir_ / "photo.jpg";
};

TEST_F(ContentsTest, ReadsTheWholeFile) {
  EXPECT_EQ(ReadWholeFile(U16(file_)), Bytes("0123456789"));
  testing::WriteFile(dir_ / "empty", "");
  // An empty file gives an empty vector, which callers can tell from the nullopt for a missing
  // file or a folder.
  EXPECT_EQ(ReadWholeFile(U16(dir_ / "empty")), std::vector<std::uint8_t>{});
  EXPECT_EQ(ReadWholeFile(U16(dir_ / "missing")), std::nullopt);
  EXPECT_EQ(ReadWholeFile(U16(dir_.path())), std::nullopt);
}

TEST_F(ContentsTest, ReplacementKeepsModeOwnerAndExtendedAttributes) {
  // Root can give the file to another owner, whom the replacement must then keep.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(file_.c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(file_.c_str(), &before), 0);
  ASSERT_TRUE(ReplaceFileContents(U16(file_), Bytes("new contents")));
  EXPECT_EQ(testing::ReadFile(file_), "new contents");
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  // A new file renamed over the old one would have another inode number, and would leave other
  // hard links with the old contents.
  EXPECT_EQ(info.st_ino, before.st_ino) << "written over the file itself";
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_uid, before.st_uid);
  EXPECT_EQ(info.st_gid, before.st_gid);
  EXPECT_EQ(testing::GetXattr(file_, "user.DOSATTRIB"), Bytes(std::string("0x20\0", 5)));
  EXPECT_EQ(testing::GetXattr(file_, "user.comment"), Bytes("kept"));
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"photo.jpg"});
}

// Written in place, a file needs its own write permission and none of its folder.
TEST_F(ContentsTest, OwnerReplacesTheContentsInAFolderItCannotWrite) {
  ASSERT_EQ(::chown(file_.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(file_.c_str(), 0644), 0);
  // Mode 0555 keeps the other user from creating or renaming entries here, so a replacement by way
  // of a temporary file would fail.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  struct stat folder_before {};
  ASSERT_EQ(::stat(dir_.path().c_str(), &folder_before), 0);
  const auto replaced =
      testing::RunAsNobody([&] { return ReplaceFileContents(U16(file_), Bytes("new")); });
  if (!replaced) GTEST_SKIP() << "changing to another user needs root";
  EXPECT_TRUE(*replaced);
  EXPECT_EQ(testing::ReadFile(file_), "new");
  EXPECT_EQ(testing::GetXattr(file_, "user.comment"), Bytes("kept"));
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(info.st_uid, 65534u);
  struct stat folder_after {};
  ASSERT_EQ(::stat(dir_.path().c_str(), &folder_after), 0);
  // Creating, renaming or removing an entry updates the folder's modified time. An unchanged time
  // shows that no temporary file came and went, which the listing below could not.
  EXPECT_EQ(folder_after.st_mtim.tv_nsec, folder_before.st_mtim.tv_nsec);
  EXPECT_EQ(folder_after.st_mtim.tv_sec, folder_before.st_mtim.tv_sec);
  EXPECT_EQ(Listing(dir_.path()), std::vector<std::string>{"photo.jpg"});
}

// A file its owner made read-only is not written: the engine lends it its write permission
// first, as it does for its stamps.
TEST_F(ContentsTest, AReadOnlyFileIsNotWrittenByItsOwner) {
  ASSERT_EQ(::chown(file_.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
  // The user owns the folder too and could swap in a new file there. The refusal must therefore
  // come from the file's own mode, 0444.
  ASSERT_EQ(::chown(dir_.path().c_str(), 65534, 65534), 0);
  const auto replaced =
      testing::RunAsNobody([&] { return ReplaceFileContents(U16(file_), Bytes("new")); });
  if (!replaced) GTEST_SKIP() << "changing to another user needs root";
  EXPECT_FALSE(*replaced);
  EXPECT_EQ(testing::ReadFile(file_), "0123456789");
  EXPECT_EQ(testing::GetXattr(file_, "user.comment"), Bytes("kept"));
}

TEST_F(ContentsTest, FailedReplacementLeavesTheOldFileWhole) {
  testing::ScratchMount small(dir_ / "small", "tmpfs", "size=64k");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const auto photo = dir_ / "small" / "photo.jpg";
  testing::WriteFile(photo, "old");
  // 256 KiB cannot fit on a 64 KiB volume, so the write has to fail. As the file is written in
  // place, its old bytes must survive that failure.
  EXPECT_FALSE(
      ReplaceFileContents(U16(photo), std::vector<std::uint8_t>(std::size_t{256} * 1024, 0xAB)));
  EXPECT_EQ(testing::ReadFile(photo), "old");
  EXPECT_EQ(Listing(dir_ / "small"), std::vector<std::string>{"photo.jpg"});
}

TEST_F(ContentsTest, LinkIsNeverReplacedByAFile) {
  std::filesystem::create_symlink("photo.jpg", dir_ / "link");
  EXPECT_FALSE(ReplaceFileContents(U16(dir_ / "link"), Bytes("x")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link"));
  // The refusal covers the target as well: the contents must not be written through the link.
  EXPECT_EQ(testing::ReadFile(file_), "0123456789");
  EXPECT_FALSE(ReplaceFileContents(U16(dir_ / "missing"), Bytes("x")));
}

TEST_F(ContentsTest, PatchOverwritesBytesInPlaceAndNeverGrowsTheFile) {
  struct PatchCase {
    std::uint64_t offset;
    std::string bytes;
    bool accepted;
    std::string after;
  };
  // The rows run in order on one ten-byte file, so each expected text includes the patches before
  // it. 8 + 2 ends exactly at 10 and passes, while 9 + 2 would grow the file. Offset 11 is refused
  // even with no bytes to write. For the largest offset, adding 1 wraps to 0, so a plain check of
  // the sum would let it through.
  const PatchCase cases[] = {
      {3, "abc", true, "012abc6789"}, {0, "", true, "012abc6789"},
      {8, "XY", true, "012abc67XY"},  {9, "XY", false, "012abc67XY"},
      {11, "", false, "012abc67XY"},  {~std::uint64_t{0}, "X", false, "012abc67XY"},
  };
  for (const PatchCase& c : cases) {
    EXPECT_EQ(PatchFileBytes(U16(file_), c.offset, Bytes(c.bytes)), c.accepted) << c.offset;
    EXPECT_EQ(testing::ReadFile(file_), c.after) << c.offset;
  }
  EXPECT_EQ(testing::GetXattr(file_, "user.comment"), Bytes("kept"));
}

// A write of the contents leaves user.DOSATTRIB alone where the bits live in it on a local disk,
// so the writer need not put them back there; elsewhere it does, as before.
TEST_F(ContentsTest, OnlyLocalVolumesKeepTheAttributesThroughAContentsWrite) {
  struct VolumeCase {
    const char* type;  // a scratch volume of that type, or the test folder's own
    bool may_change;
  };
  // The test folder comes first because it needs no mount. A failed mount skips the rest of the
  // test, including the volumes after it.
  for (const VolumeCase& c : {VolumeCase{nullptr, false}, {"tmpfs", false}, {"ramfs", true}}) {
    SCOPED_TRACE(c.type != nullptr ? c.type : "test folder");
    // Declared inside the loop, the volume is destroyed at the end of each pass, after the file
    // opened on it.
    std::optional<testing::ScratchMount> volume;
    std::filesystem::path file = file_;
    if (c.type != nullptr) {
      volume.emplace(dir_ / c.type, c.type, "");
      if (!volume->mounted()) GTEST_SKIP() << "mounting a " << c.type << " needs root";
      file = dir_ / c.type / "photo.jpg";
      testing::WriteFile(file, "0123456789");
    }
    auto opened = File::OpenPath(U16(file), FileAccess::ReadWrite);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->ContentsWriteMayChangeAttributes(), c.may_change);
    const auto before = testing::GetXattr(file, "user.DOSATTRIB");
    // Two bytes at offset 2 stay within the ten, so this is a pure overwrite with no change of
    // length.
    ASSERT_TRUE(opened->WriteAt(2, Bytes("ab")).ok());
    EXPECT_EQ(testing::GetXattr(file, "user.DOSATTRIB"), before);
  }
}

}  // namespace
}  // namespace stampwise::platform
