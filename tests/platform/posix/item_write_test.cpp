/*
 * Exercises writing stamps to real files, folders and links in a temporary directory, then reads
 * them back by path through separate calls, so that a handle's own report of success is not taken
 * as proof. The created time gets the closest look: it is kept in the user.DOSATTRIB attribute,
 * which the tests also read directly. Cases about ownership run the write as another user and are
 * skipped where that is impossible.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string_view>

#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/posix/dos_attrib.h"
#include "posix_test_support.h"
#include "support/opened_entries.h"
#include "support/path_calls.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

using testing::FindEntry;
using testing::OpenItemHandle;

using testing::U16;

// The three stamps differ, so a mix-up between them shows, and each is a whole number of seconds,
// so a volume with coarse stamps can still return it exactly.
constexpr FileTime kCreated = 130'000'000'000'000'000;   // 2012
constexpr FileTime kAccessed = 132'000'000'000'000'000;  // 2019
constexpr FileTime kModified = 133'000'000'000'000'000;  // 2022

// An absent attribute and one that does not decode both give nullopt.
std::optional<posix::DosAttrib> StoredDos(const std::filesystem::path& path) {
  const auto value = testing::GetXattr(path, "user.DOSATTRIB");
  if (!value) return std::nullopt;
  return posix::DecodeDosAttrib(*value);
}

// A link is reported itself, not its target. The stx_mask field tells which values the volume
// supplied, the birth time among them.
struct statx Statx(const std::filesystem::path& path) {
  struct statx info {};
  ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_ALL, &info);
  return info;
}

// Whether the user "nobody" can open the item and set its stamps; nullopt without root.
std::optional<bool> StampedAsNobody(const std::filesystem::path& path) {
  // False covers both a refused open and a refused write; the test process itself keeps its user.
  return testing::RunAsNobody([&] {
    const auto handle = OpenItemHandle(U16(path));
    return handle != nullptr && handle->SetTimes(kCreated, kAccessed, kModified);
  });
}

class ItemWriteTest : public ::testing::Test {
 protected:
  // The link's target is relative, so it resolves to the photo beside it.
  ItemWriteTest() {
    testing::WriteFile(file_, "contents");
    std::filesystem::create_directory(dir_ / "album");
    std::filesystem::create_symlink("photo.jpg", dir_ / "link");
  }

  testing::TempDir dir_;
  // Must stay below dir_: members are initialised in order of declaration, and this path is built
  // from it.
  std::filesystem::path file_ = dir_ / "photo.jpg";
};

TEST_F(ItemWriteTest, SetsTheThreeStampsOfFilesAndFolders) {
  for (const char* name : {"photo.jpg", "album"}) {
    const auto handle = OpenItemHandle(U16(dir_ / name));
    ASSERT_NE(handle, nullptr) << name;
    ASSERT_TRUE(handle->SetTimes(kCreated, kAccessed, kModified)) << name;
    const auto entry = FindEntry(U16(dir_ / name));
    EXPECT_EQ(entry->created, kCreated) << name;
    EXPECT_EQ(entry->accessed, kAccessed) << name;
    EXPECT_EQ(entry->modified, kModified) << name;
  }
}

TEST_F(ItemWriteTest, AccessedAndModifiedAloneLeaveTheCreatedTime) {
  const auto locked = dir_ / "locked.jpg";
  testing::WriteFile(locked, "x");
  // With no permission bits, an owner who is not root can open the file neither for reading nor
  // for writing, so the stamps have to be set without either.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  for (const char* name : {"photo.jpg", "album", "link", "locked.jpg"}) {
    const std::u16string path = U16(dir_ / name);
    // A link cannot keep a created time of its own (see below): it is seeded without one.
    if (std::string_view(name) == "link") {
      ASSERT_TRUE(OpenItemHandle(path)->SetAccessedAndModified(kCreated, kCreated));
    } else {
      ASSERT_TRUE(OpenItemHandle(path)->SetTimes(kCreated, kCreated, kCreated)) << name;
    }
    // Read back after seeding rather than assumed to be kCreated, because the link was given no
    // created time.
    const FileTime created = FindEntry(path)->created;
    const auto handle = OpenItemHandle(path);
    ASSERT_NE(handle, nullptr) << name;
    ASSERT_TRUE(handle->SetAccessedAndModified(kAccessed, kModified)) << name;
    const auto entry = FindEntry(path);
    EXPECT_EQ(entry->created, created) << name;
    EXPECT_EQ(entry->accessed, kAccessed) << name;
    EXPECT_EQ(entry->modified, kModified) << name;
  }
  // The stored record itself must survive, not only the created time that the listing reports.
  EXPECT_EQ(StoredDos(file_)->create_time, kCreated);
}

TEST_F(ItemWriteTest, CreatedGoesIntoDosAttribKeepingItsBits) {
  // The length is given because the value includes its closing NUL, at which a plain C string
  // would end. 0x22 is hidden (0x02) plus archive (0x20).
  testing::SetXattr(file_, "user.DOSATTRIB", testing::Bytes(std::string("0x22\0", 5)));
  ASSERT_TRUE(OpenItemHandle(U16(file_))->SetTimes(kCreated, kAccessed, kModified));
  EXPECT_EQ(StoredDos(file_), (posix::DosAttrib{0x22, kCreated}));
  EXPECT_EQ(FindEntry(U16(file_))->attributes, kAttrHidden | kAttrArchive);
}

// A run writes stamps to the whole second; cutting the fraction of the birth time is no change
// of the created time: it adds no record to an item that has none, nor opens it.
TEST_F(ItemWriteTest, CuttingTheFractionOfTheBirthTimeAddsNoRecord) {
  // File times count units of 100 ns, ten million to the second.
  constexpr FileTime kSecond = 10'000'000;
  auto folder = Folder::Open(U16(dir_.path()));
  ASSERT_TRUE(folder.ok());
  const auto entry = folder->Describe(u"photo.jpg");
  ASSERT_TRUE(entry.ok());
  // A birth time already on a whole second has nothing to cut, so the case would prove nothing.
  if ((Statx(file_).stx_mask & STATX_BTIME) == 0 || entry->created % kSecond == 0) {
    GTEST_SKIP() << "the volume keeps no birth time with a fraction";
  }
  // A created time ending in 12'345'678 units, for example, loses 2'345'678 and ends in
  // 10'000'000.
  const FileTime whole = entry->created - entry->created % kSecond;
  // Watching starts after the item is described, so only what the write opens is counted.
  testing::OpenedEntries opened({dir_.path()});
  ASSERT_TRUE(opened.watching());
  ASSERT_TRUE(folder->SetTimes(*entry, {whole, kAccessed, kModified, true}).ok());
  EXPECT_EQ(opened.Files(), std::set<std::filesystem::path>());
  EXPECT_FALSE(testing::GetXattr(file_, "user.DOSATTRIB").has_value());
  // Shows that the write did take place, so the missing record is not the result of a call that
  // did nothing.
  EXPECT_EQ(FindEntry(U16(file_))->modified, kModified);
  // Another second is a created time of its own, kept where it can be.
  ASSERT_TRUE(folder->SetTimes(*entry, {whole - kSecond, kAccessed, kModified, true}).ok());
  // One second earlier no longer matches the birth time, so this time the record has to appear.
  EXPECT_EQ(StoredDos(file_)->create_time, whole - kSecond);
}

// A link holds no extended attributes on Linux, so a created time asked of it fails the write
// rather than reporting a stamp that is not there; its own accessed and modified stamps change.
TEST_F(ItemWriteTest, LinkIsChangedItselfAndItsTargetStaysAsItWas) {
  const auto target_before = Statx(file_);
  const auto handle = OpenItemHandle(U16(dir_ / "link"));
  ASSERT_NE(handle, nullptr);
  // The same handle must remain usable after this failure, as the next write shows.
  EXPECT_FALSE(handle->SetTimes(kCreated, kAccessed, kModified));
  ASSERT_TRUE(handle->SetAccessedAndModified(kAccessed, kModified));
  const auto link = FindEntry(U16(dir_ / "link"));
  EXPECT_EQ(link->modified, kModified);
  EXPECT_EQ(link->accessed, kAccessed);
  const auto target_after = Statx(file_);
  EXPECT_EQ(target_after.stx_mtime.tv_sec, target_before.stx_mtime.tv_sec);
  // A created time written through the link would have left its record here, on the target.
  EXPECT_FALSE(testing::GetXattr(file_, "user.DOSATTRIB").has_value());
}

TEST_F(ItemWriteTest, RefusesMissingItemsAndItemsOfOtherUsers) {
  EXPECT_EQ(OpenItemHandle(U16(dir_ / "missing")), nullptr);
  // The folder and the file are opened to everyone so that ownership alone can be the reason for
  // the refusal: Linux lets only the owner or a privileged process set chosen times.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(file_.c_str(), 0666), 0);
  const auto others = StampedAsNobody(file_);
  if (!others) GTEST_SKIP() << "changing to another user needs root";
  EXPECT_FALSE(*others) << "another user's file, even a writable one";
  const auto own = dir_ / "own.jpg";
  testing::WriteFile(own, "x");
  // 65534 is the customary id of "nobody", the user the write then runs as.
  ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
  EXPECT_EQ(StampedAsNobody(own), true) << "the owner's own file";
  EXPECT_EQ(FindEntry(U16(own))->modified, kModified);
}

TEST_F(ItemWriteTest, OwnerSetsTheCreatedTimeOfAReadOnlyFolder) {
  const auto folder = dir_ / "album";
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  // Takes away even the owner's write permission, which Linux asks for when a user attribute is
  // set on a folder.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  const auto stamped = StampedAsNobody(folder);
  if (!stamped) GTEST_SKIP() << "changing to another user needs root";
  EXPECT_TRUE(*stamped);
  EXPECT_EQ(FindEntry(U16(folder))->created, kCreated);
  // However the created time was stored, the folder must end with the mode it had.
  EXPECT_EQ(Statx(folder).stx_mode & 07777, 0555u);
}

// The refusal has to come back as false, so that a caller does not count the file as compressed.
TEST_F(ItemWriteTest, CompressionIsNotOfferedOffNtfs) {
  EXPECT_FALSE(OpenItemHandle(U16(file_))->SetCompression(true));
}

}  // namespace
}  // namespace stampwise::platform
