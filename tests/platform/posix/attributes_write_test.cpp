/*
 * Checks how the four DOS attribute bits are stored on POSIX file systems. Read-only lives in the
 * owner's write permission, while the others go into the user.DOSATTRIB extended attribute, except
 * that hidden can also come from a leading period or a .hidden list. The tests write through the
 * path helpers, then look both at what reads back and at the raw mode, record or list beneath.
 * Several need root to change owners or mount a volume, and skip where that fails.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/posix/dos_attrib.h"
#include "posix_test_support.h"
#include "support/path_calls.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

using testing::FindEntry;
using testing::OpenItemHandle;
using testing::SetFileAttributes;

using testing::U16;

// lstat does not follow a link, so this gives the link's own mode. The mask keeps the permission
// bits with set-user-ID, set-group-ID and sticky, and drops the file type.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// The status change time moves on a chmod or an extended attribute write, neither of which touches
// the modified time.
timespec ChangeTime(const std::filesystem::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_ctim;
}

std::optional<posix::DosAttrib> StoredDos(const std::filesystem::path& path) {
  const auto value = testing::GetXattr(path, "user.DOSATTRIB");
  if (!value) return std::nullopt;
  return posix::DecodeDosAttrib(*value);
}

class AttributesWriteTest : public ::testing::Test {
 protected:
  AttributesWriteTest() {
    testing::WriteFile(file_, "x");
    ::chmod(file_.c_str(), 0640);
  }
  [[nodiscard]] std::uint32_t Read(const std::filesystem::path& path) const {
    return FindEntry(U16(path))->attributes;
  }

  // file_ is built from dir_, and members are initialized in declaration order, so dir_ must stay
  // first.
  testing::TempDir dir_;
  std::filesystem::path file_ = dir_ / "photo.jpg";
};

// Every combination of the four bits, each written over the one before; true when all of them
// read back as written.
bool EachCombinationReadsBack(const std::filesystem::path& path) {
  bool all = true;
  for (std::uint32_t bits = 0; bits < 16; ++bits) {
    // For example, bits 5 asks for read-only plus system, and bits 15 for all four.
    const std::uint32_t attributes = (bits & 1 ? kAttrReadOnly : 0) | (bits & 2 ? kAttrHidden : 0) |
                                     (bits & 4 ? kAttrSystem : 0) | (bits & 8 ? kAttrArchive : 0);
    const bool written = SetFileAttributes(U16(path), attributes);
    EXPECT_TRUE(written) << attributes;
    // A folder also reports the directory bit, which is masked out so that one loop serves files
    // and folders.
    EXPECT_EQ(FindEntry(U16(path))->attributes & ~kAttrDirectory, attributes);
    // The result is gathered in a bool as well as in expectations, because the caller that runs
    // this as another user checks the returned value.
    all = all && written && (FindEntry(U16(path))->attributes & ~kAttrDirectory) == attributes;
  }
  return all;
}

TEST_F(AttributesWriteTest, EachCombinationReadsBackAsWritten) {
  EXPECT_TRUE(EachCombinationReadsBack(file_));
}

// Without root's privileges the record of a read-only item needs the owner's write permission,
// which the owner may lend itself, as Windows lets an owner change a read-only item.
TEST_F(AttributesWriteTest, OwnerOfAReadOnlyItemStillChangesIt) {
  const auto folder = dir_ / "album";
  std::filesystem::create_directory(folder);
  // The folder is the user's too: hiding rewrites its .hidden and puts the folder's stamps
  // back, which only its owner may (FolderHiddenListTest has the other case).
  for (const auto& path : {file_, folder, dir_.path()}) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  const auto changed = testing::RunAsNobody(
      [&] { return EachCombinationReadsBack(file_) && EachCombinationReadsBack(folder); });
  if (!changed) GTEST_SKIP() << "changing to another user needs root";
  EXPECT_TRUE(*changed);
  // The last combination, 15, includes read-only, so mode 0640 ends without the owner's write bit.
  // A write permission lent for storing the record must therefore have been taken back.
  EXPECT_EQ(ModeOf(file_), 0440u);
}

TEST_F(AttributesWriteTest, ReadOnlyChangesOnlyTheOwnersWritePermission) {
  ASSERT_TRUE(SetFileAttributes(U16(file_), kAttrReadOnly));
  // Only 0200 goes: 0640 becomes 0440, and the group's read permission stays.
  EXPECT_EQ(ModeOf(file_), 0440u);
  ASSERT_TRUE(SetFileAttributes(U16(file_), 0));
  EXPECT_EQ(ModeOf(file_), 0640u);
  // No record is needed for read-only alone.
  EXPECT_FALSE(testing::GetXattr(file_, "user.DOSATTRIB").has_value());
}

TEST_F(AttributesWriteTest, RecordIsWrittenInTheSambaFormAndKeepsItsCreateTime) {
  testing::SetXattr(file_, "user.DOSATTRIB", posix::EncodeDosAttrib({kAttrArchive, 1234}));
  ASSERT_TRUE(SetFileAttributes(U16(file_), kAttrReadOnly | kAttrSystem));
  // The attribute bits are replaced as a whole, so archive goes, while the created time of 1234 is
  // carried over from the old record.
  EXPECT_EQ(testing::GetXattr(file_, "user.DOSATTRIB"),
            posix::EncodeDosAttrib({kAttrReadOnly | kAttrSystem, 1234}));
  const std::filesystem::path folder = dir_ / "album";
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(SetFileAttributes(U16(folder), kAttrHidden));
  // A new record for a folder includes the directory bit, and it holds no created time, since none
  // was stored before.
  EXPECT_EQ(StoredDos(folder), (posix::DosAttrib{kAttrDirectory | kAttrHidden, std::nullopt}));
  EXPECT_EQ(Read(folder), kAttrDirectory | kAttrHidden);
}

TEST_F(AttributesWriteTest, IgnoresTheBitsItDoesNotSet) {
  ASSERT_TRUE(SetFileAttributes(U16(file_), kAttrArchive | kAttrCompressed |
                                                kAttrNotContentIndexed | kAttrDirectory |
                                                kAttrReparsePoint));
  // The write succeeds although four of the five bits are not stored; they are dropped without an
  // error.
  EXPECT_EQ(Read(file_), kAttrArchive);
}

TEST_F(AttributesWriteTest, WritesNothingWhenTheValueIsAlreadyStored) {
  ASSERT_TRUE(SetFileAttributes(U16(file_), kAttrHidden));
  const timespec before = ChangeTime(file_);
  ASSERT_TRUE(SetFileAttributes(U16(file_), kAttrHidden));
  const timespec after = ChangeTime(file_);
  // Equal times down to the nanosecond show that the second call touched neither the mode nor the
  // record.
  EXPECT_EQ(before.tv_sec, after.tv_sec);
  EXPECT_EQ(before.tv_nsec, after.tv_nsec);
  EXPECT_FALSE(SetFileAttributes(U16(dir_ / "missing.jpg"), 0));
}

TEST_F(AttributesWriteTest, PeriodNameNeedsNoStoredHiddenBit) {
  const auto dotted = dir_ / ".profile";
  testing::WriteFile(dotted, "");
  ASSERT_TRUE(SetFileAttributes(U16(dotted), kAttrHidden));
  // The leading period already makes the item hidden, so the request is met without a record.
  EXPECT_FALSE(testing::GetXattr(dotted, "user.DOSATTRIB").has_value());
  EXPECT_EQ(Read(dotted), kAttrHidden);
}

TEST_F(AttributesWriteTest, PeriodNameCannotBeMadeVisible) {
  const auto dotted = dir_ / ".profile";
  testing::WriteFile(dotted, "");
  // Clearing hidden would need another name, so the request is refused whole. With archive added
  // it is still refused, and archive is not stored on its own.
  EXPECT_FALSE(SetFileAttributes(U16(dotted), 0));
  EXPECT_FALSE(SetFileAttributes(U16(dotted), kAttrArchive));
  EXPECT_EQ(Read(dotted), kAttrHidden) << "nothing was stored by the refused writes";
  EXPECT_TRUE(SetFileAttributes(U16(dotted), kAttrHidden | kAttrArchive));
  EXPECT_EQ(Read(dotted), kAttrHidden | kAttrArchive);
}

TEST_F(AttributesWriteTest, LinkTakesOnlyWhatItCanHold) {
  const auto link = dir_ / "link";
  std::filesystem::create_symlink("photo.jpg", link);
  EXPECT_TRUE(SetFileAttributes(U16(link), 0));
  // A link accepts zero attributes but not hidden or read-only. The checks after this make sure
  // the refused writes did not reach the file it points to.
  EXPECT_FALSE(SetFileAttributes(U16(link), kAttrHidden));
  EXPECT_FALSE(SetFileAttributes(U16(link), kAttrReadOnly));
  EXPECT_EQ(ModeOf(file_), 0640u);
  EXPECT_FALSE(testing::GetXattr(file_, "user.DOSATTRIB").has_value());
}

TEST(AttributesWithoutXattrs, SystemArchiveFailWhereNothingCanStoreThemHiddenLivesInTheList) {
  const testing::TempDir dir;
  // The mount is declared after dir and so is destroyed before the folder that holds its mount
  // point.
  testing::ScratchMount ramfs(dir / "ramfs", "ramfs", "");
  if (!ramfs.mounted()) GTEST_SKIP() << "mounting a ramfs needs root";
  const auto file = dir / "ramfs" / "photo.jpg";
  testing::WriteFile(file, "x");
  ::chmod(file.c_str(), 0644);
  EXPECT_TRUE(SetFileAttributes(U16(file), 0));
  // Read-only needs just the mode, so it works without extended attributes.
  EXPECT_TRUE(SetFileAttributes(U16(file), kAttrReadOnly));
  EXPECT_EQ(FindEntry(U16(file))->attributes, kAttrReadOnly);
  // The third value pairs hidden, which the list could hold, with system, which nothing can. The
  // whole write must fail before the list is created.
  for (const std::uint32_t bit : {kAttrSystem, kAttrArchive, kAttrHidden | kAttrSystem}) {
    EXPECT_FALSE(SetFileAttributes(U16(file), bit)) << bit;
    EXPECT_EQ(FindEntry(U16(file))->attributes, kAttrReadOnly) << "nothing half-done";
    EXPECT_FALSE(std::filesystem::exists(dir / "ramfs" / ".hidden")) << bit;
  }
  EXPECT_TRUE(SetFileAttributes(U16(file), kAttrReadOnly | kAttrHidden));
  EXPECT_EQ(FindEntry(U16(file))->attributes, kAttrReadOnly | kAttrHidden);
  EXPECT_EQ(testing::ReadFile(dir / "ramfs" / ".hidden"), "photo.jpg\n");
  // Writing read-only without hidden must take the name off the list again, or the file would
  // still read as hidden.
  EXPECT_TRUE(SetFileAttributes(U16(file), kAttrReadOnly));
  EXPECT_EQ(FindEntry(U16(file))->attributes, kAttrReadOnly);
  // Stamps still work there; a created time, which nothing there can keep, fails the write
  // and leaves the other stamps as they were.
  const auto handle = OpenItemHandle(U16(file));
  ASSERT_NE(handle, nullptr);
  const FileTime modified = FindEntry(U16(file))->modified;
  // The first value is the created time. The modified time must not move, so this failure has to
  // be found before the other stamps are set, or undone afterwards.
  EXPECT_FALSE(
      handle->SetTimes(130'000'000'000'000'000, 132'000'000'000'000'000, 133'000'000'000'000'000));
  EXPECT_EQ(FindEntry(U16(file))->modified, modified);
  // The same accessed and modified times succeed once no created time is asked for.
  EXPECT_TRUE(handle->SetAccessedAndModified(132'000'000'000'000'000, 133'000'000'000'000'000));
  EXPECT_EQ(FindEntry(U16(file))->modified, FileTime{133'000'000'000'000'000});
}

}  // namespace
}  // namespace stampwise::platform
