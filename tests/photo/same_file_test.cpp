// A photo whose metadata is rewritten, or whose XMP packet grows, stays the same file: its other
// names, owner, mode and extended attributes, and its folder's stamps, are as they were, and
// exiv2 reads the new date.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "composer.h"
#include "engine/current.h"
#include "model/constants.h"
#include "photo/exif_tag.h"
#include "platform/text.h"
#include "support/child_process.h"
#include "support/scratch_mount.h"
#include "support/state_folder.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::TiffComposer;

// NewDate() as Exif text, which holds whole seconds only, so the 5 milliseconds do not show.
constexpr const char* kNewDate = "2021:07:04 09:15:00";

TDateTime NewDate() { return *EncodeDateTime({2021, 7, 4, 9, 15, 0, 5}); }

// Dates without their closing zero cannot be patched in place: the block is rewritten.
Bytes PhotoToRewrite() {
  // Both dates are 19 characters, and the last argument leaves out the closing zero.
  TiffComposer tiff;
  const int exif = tiff.AddDirectory();
  tiff.Pointer(0, kTagExifPointer, exif);
  tiff.Ascii(0, kTagDateTime, "2019:05:06 07:08:09", false);
  tiff.Ascii(exif, kTagDateTimeOriginal, "2019:05:06 07:08:09", false);
  return testing::MakeJpeg({testing::ExifSegment(tiff.Build())}, 64, 64);
}

// A packet without padding grows by the fraction of a second its dates gain.
Bytes PhotoWithGrowingPacket() {
  return testing::MakeJpeg(
      {testing::ExifSegment(testing::CameraTiff(TEndianness::SmallEndian).Build()),
       testing::XmpSegment(testing::XmpPacket("exif:DateTimeOriginal=\"2019-01-01T10:00:00\""))},
      64, 64);
}

// The two ways a write changes the photo's length. The table holds functions rather than bytes, so
// each round builds its own photo.
const struct {
  const char* name;
  Bytes (*photo)();
} kWays[] = {{"rewritten", PhotoToRewrite}, {"grown packet", PhotoWithGrowingPacket}};

// The shell returns a non-zero status when exiv2 is not installed. The tests then leave out the
// exiv2 comparison and still run their other checks.
bool HaveExiv2() { return std::system("exiv2 --version >/dev/null 2>&1") == 0; }

// Returns what exiv2 prints for one key, without the final line breaks. The quotes around the path
// are needed because one test uses a name with a space. If popen fails the pointer is null, the
// loop does not run and the result is empty.
std::string Exiv2Value(const fs::path& path, const char* key) {
  const std::string command = "exiv2 -q -g " + std::string(key) + " -Pv '" + path.string() + "'";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string value;
  // c is an int so that EOF stays distinct from a byte of value 0xFF.
  for (int c; pipe && (c = std::fgetc(pipe.get())) != EOF;) value += static_cast<char>(c);
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The word struct is required in the return type, because the function stat hides the type of the
// same name.
struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// gtest builds a new fixture for each test, so no photo or state folder carries over. Members are
// built in the order declared, and photo_ relies on dir_ coming before it.
class SameFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStartTime(*EncodeDateTime({2024, 3, 1, 12, 0, 0, 0})); }

  // The photo date step as a run makes it, with the file's own stamps as read.
  static platform::Status WritePhoto(const fs::path& path) {
    TCurrent item;
    // The item has to be read from the file before its date is changed. A failed read becomes an
    // error status, so the caller's check on the status catches it too.
    if (!item.ReadInfo(platform::PathFromNative(path.string())))
      return platform::FileError::ItemReplaced;
    item.Photo = NewDate();
    TFile files;
    files.DateTime = true;
    files.Photo.Date = true;
    files.Photo.Time = true;
    return item.WriteInfo(files, TFolder{});
  }

  testing::ScopedStateFolder state_;
  testing::TempDir dir_;
  fs::path photo_ = dir_ / "photo.jpg";
};

TEST_F(SameFileTest, LinksOwnerModeAttributesAndTheFoldersStampsStay) {
  const bool exiv2 = HaveExiv2();
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.name);
    // Starting from an empty folder keeps the first round's photo and hard link from colliding
    // with the second's.
    fs::remove_all(dir_ / "folder");
    fs::create_directory(dir_ / "folder");
    const fs::path photo = dir_ / "folder" / "photo.jpg";
    const fs::path other_name = dir_ / "folder" / "other name.jpg";
    const Bytes before = way.photo();
    testing::WriteFile(photo.string(), before);
    // The second name exposes a write that swaps in a new file: it would still lead to the old
    // contents, and the inode and link count would differ.
    fs::create_hard_link(photo, other_name);
    ASSERT_EQ(::chmod(photo.c_str(), 0640), 0);
    // A file made anew would belong to the user running the test, so another owner is set to make
    // such a change visible.
    ASSERT_EQ(::chown(photo.c_str(), testing::kNobody, testing::kNobody), 0);
    ASSERT_EQ(::setxattr(photo.c_str(), "user.comment", "kept", 4, 0), 0);
    // Both snapshots come after the whole setup, because adding the link changes the folder's
    // stamps and the calls above change the photo's own status.
    const struct stat file_before = StatusOf(photo);
    const struct stat folder_before = StatusOf(dir_ / "folder");

    const platform::Status written = WritePhoto(photo);
    ASSERT_TRUE(written.ok()) << written.error().message();
    const Bytes after = testing::ReadFile(photo.string());
    // A patch in place would keep the size, and the checks below would then say nothing about a
    // rewrite or a grown packet.
    EXPECT_NE(after.size(), before.size()) << "the metadata moved: not a patch in place";
    EXPECT_EQ(testing::ReadFile(other_name.string()), after);
    const struct stat file_after = StatusOf(photo);
    EXPECT_EQ(file_after.st_ino, file_before.st_ino);
    EXPECT_EQ(file_after.st_nlink, 2u);
    EXPECT_EQ(file_after.st_uid, testing::kNobody);
    EXPECT_EQ(file_after.st_gid, testing::kNobody);
    // The mask drops the file type bits that st_mode also carries, leaving the permission bits to
    // compare with 0640.
    EXPECT_EQ(file_after.st_mode & 07777, 0640u);
    // getxattr adds no closing zero. The four bytes of the value leave four zeros in the array,
    // which end the string.
    char comment[8] = {};
    EXPECT_EQ(::getxattr(photo.c_str(), "user.comment", comment, sizeof comment), 4);
    EXPECT_EQ(std::string(comment), "kept");
    // The run's rules put the stamps back, to the whole second.
    EXPECT_EQ(file_after.st_mtim.tv_sec, file_before.st_mtim.tv_sec);
    const struct stat folder_after = StatusOf(dir_ / "folder");
    // Creating, renaming or deleting an entry changes the folder's stamps. A program can set the
    // modification time back but not the change time, so the two together show that no other file
    // appeared here even briefly.
    EXPECT_TRUE(SameTime(folder_after.st_mtim, folder_before.st_mtim));
    EXPECT_TRUE(SameTime(folder_after.st_ctim, folder_before.st_ctim));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "folder"), fs::directory_iterator()), 2);
    EXPECT_TRUE(state_.NoteNames().empty());
    if (exiv2) {
      EXPECT_EQ(Exiv2Value(other_name, "Exif.Photo.DateTimeOriginal"), kNewDate);
    }
  }
}

// Written in place, a photo needs its own write permission and none of its folder; a read-only
// one is lent it for the write and ends read-only again.
TEST_F(SameFileTest, APhotoInAFolderItsUserCannotWriteIsWritten) {
  const bool exiv2 = HaveExiv2();
  for (const auto& way : kWays) {
    // Only a file's owner or root may change its mode, so the read-only round depends on the photo
    // belonging to the user who writes it.
    for (const unsigned mode : {0644u, 0444u}) {
      SCOPED_TRACE(std::string(way.name) + (mode == 0444u ? ", read-only" : ", writable"));
      fs::remove_all(dir_ / "folder");
      fs::create_directory(dir_ / "folder");
      const fs::path photo = dir_ / "folder" / "photo.jpg";
      const Bytes before = way.photo();
      testing::WriteFile(photo.string(), before);
      ASSERT_EQ(::chown(photo.c_str(), testing::kNobody, testing::kNobody), 0);
      ASSERT_EQ(::chmod(photo.c_str(), mode), 0);
      // With 0555 the other user can list and enter the folder but cannot create, rename or delete
      // anything in it.
      ASSERT_EQ(::chmod((dir_ / "folder").c_str(), 0555), 0);
      const struct stat folder_before = StatusOf(dir_ / "folder");
      // The result has two levels: empty means the user could not be changed and the test is
      // skipped, while a held false means the write itself failed.
      const auto written = testing::RunAsNobody([&] { return WritePhoto(photo).ok(); });
      if (!written) GTEST_SKIP() << "changing to another user needs root";
      EXPECT_TRUE(*written);
      EXPECT_NE(testing::ReadFile(photo.string()), before);
      if (exiv2) {
        EXPECT_EQ(Exiv2Value(photo, "Exif.Photo.DateTimeOriginal"), kNewDate);
      }
      EXPECT_EQ(StatusOf(photo).st_mode & 07777, mode);
      EXPECT_TRUE(SameTime(StatusOf(dir_ / "folder").st_mtim, folder_before.st_mtim));
      // Deleting a file takes write permission on its folder, so it is given back before the next
      // round's remove_all.
      ASSERT_EQ(::chmod((dir_ / "folder").c_str(), 0755), 0);
    }
  }
}

TEST_F(SameFileTest, NoRoomForTheJournalFailsTheItemAndLeavesThePhoto) {
  testing::ScratchMount small(dir_ / "state", "tmpfs", "size=4k");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  // Declared after the mount, so it lies on the small file system and is destroyed before the
  // mount goes.
  testing::ScopedStateFolder tiny(dir_ / "state");
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.name);
    Bytes before = way.photo();
    // The added 64 KiB is sixteen times the 4 KiB the state folder can hold, so a journal that has
    // to cover the moved bytes cannot fit.
    before.resize(before.size() + std::size_t{64} * 1024,
                  0x5A);  // bytes after the image move with it
    testing::WriteFile(photo_.string(), before);
    const platform::Status written = WritePhoto(photo_);
    // Comparing with the exact condition matters: a success, or a failure for some other reason,
    // does not pass.
    EXPECT_EQ(written.error(), std::errc::no_space_on_device);
    EXPECT_EQ(testing::ReadFile(photo_.string()), before);
    // Both rounds share this small mount, so a note left by the first would also take room from
    // the second.
    EXPECT_TRUE(tiny.NoteNames().empty());
  }
}

}  // namespace
}  // namespace stampwise
#endif
