// Hidden as GIO and KIO file managers see it: the folder's .hidden beside user.DOSATTRIB.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/folder.h"
#include "platform/posix/dos_attrib.h"
#include "platform/posix/hidden_list.h"
#include "posix_test_support.h"
#include "support/path_calls.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

namespace fs = std::filesystem;
using testing::FindEntry;
using testing::ReadFile;
using testing::SetFileAttributes;
using testing::U16;
using testing::WriteFile;

bool HasGio() { return std::system("command -v gio >/dev/null 2>&1") == 0; }

// What GIO (Nautilus, Nemo, Thunar) says of the item.
bool GioSaysHidden(const fs::path& path) {
  const std::string command = "gio info -a standard::is-hidden '" + path.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) output += buffer;
  return output.find("standard::is-hidden: TRUE") != std::string::npos;
}

bool ReadsHidden(const fs::path& path) {
  const auto entry = FindEntry(U16(path));
  return entry && (entry->attributes & kAttrHidden) != 0;
}

bool BitStored(const fs::path& path) {
  const auto value = testing::GetXattr(path, "user.DOSATTRIB");
  const auto record = value ? posix::DecodeDosAttrib(*value) : std::nullopt;
  return record && (record->attributes & kAttrHidden) != 0;
}

// The attribute write with its reason.
Status SetAttributes(const fs::path& path, std::uint32_t attributes) {
  auto folder = Folder::Open(U16(path.parent_path()));
  if (!folder.ok()) return folder.error();
  const auto entry = folder->Describe(U16(path.filename()));
  if (!entry.ok()) return entry.error();
  return folder->SetAttributes(*entry, attributes);
}

struct stat StatOf(const fs::path& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status;
}

// The temporary folder's own volume ("", ext4 here), or a fresh mount of this type.
class HiddenOnVolume : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (*GetParam() != '\0') {
      mount_ = std::make_unique<testing::ScratchMount>(root_, GetParam(), "");
      if (!mount_->mounted()) GTEST_SKIP() << "mounting a " << GetParam() << " needs root";
    }
    WriteFile(photo_, "x");
    fs::create_directory(album_);
  }

  testing::TempDir dir_;
  fs::path root_ = [this] {
    fs::create_directory(dir_ / "volume");
    return dir_ / "volume";
  }();
  std::unique_ptr<testing::ScratchMount> mount_;
  fs::path photo_ = root_ / "photo.jpg";
  fs::path album_ = root_ / "album";
};

TEST_P(HiddenOnVolume, FileManagersSeeWhatIsHiddenAndWhatIsNot) {
  // ramfs keeps no user extended attributes: there the list alone holds hidden.
  const bool keeps_bit = std::string(GetParam()) != "ramfs";
  ASSERT_TRUE(SetAttributes(photo_, kAttrHidden).ok());
  ASSERT_TRUE(SetAttributes(album_, kAttrDirectory | kAttrHidden).ok());
  EXPECT_EQ(ReadFile(root_ / ".hidden"), "photo.jpg\nalbum\n");
  EXPECT_TRUE(ReadsHidden(photo_));
  EXPECT_TRUE(ReadsHidden(album_));
  EXPECT_EQ(BitStored(photo_), keeps_bit);
  EXPECT_EQ(BitStored(album_), keeps_bit);
  if (HasGio()) {
    EXPECT_TRUE(GioSaysHidden(photo_));
    EXPECT_TRUE(GioSaysHidden(album_));
  }

  ASSERT_TRUE(SetAttributes(photo_, 0).ok());
  EXPECT_EQ(ReadFile(root_ / ".hidden"), "album\n");
  EXPECT_FALSE(ReadsHidden(photo_));
  EXPECT_FALSE(BitStored(photo_));
  if (HasGio()) {
    EXPECT_FALSE(GioSaysHidden(photo_));
  } else {
    GTEST_SKIP() << "gio (libglib2.0-bin) is missing: only the files were checked";
  }
}

TEST_P(HiddenOnVolume, ListedNameKeepsItsLineThroughARename) {
  WriteFile(root_ / ".hidden", "photo.jpg\n");
  ASSERT_TRUE(ReadsHidden(photo_));
  ASSERT_TRUE(testing::RenameItem(U16(photo_), U16(root_ / "PHOTO.JPG")));
  EXPECT_EQ(ReadFile(root_ / ".hidden"), "PHOTO.JPG\n");
  EXPECT_TRUE(ReadsHidden(root_ / "PHOTO.JPG"));
  if (HasGio()) {
    EXPECT_TRUE(GioSaysHidden(root_ / "PHOTO.JPG"));
  }
}

INSTANTIATE_TEST_SUITE_P(Volumes, HiddenOnVolume, ::testing::Values("", "tmpfs", "ramfs"),
                         [](const ::testing::TestParamInfo<const char*>& volume) {
                           return *volume.param == '\0' ? std::string("TemporaryFolder")
                                                        : std::string(volume.param);
                         });

class FolderHiddenListTest : public ::testing::Test {
 protected:
  FolderHiddenListTest() { WriteFile(photo_, "x"); }

  testing::TempDir dir_;
  fs::path photo_ = dir_ / "photo.jpg";
  fs::path list_ = dir_ / ".hidden";
};

TEST_F(FolderHiddenListTest, OtherLinesOwnerAndModeStay) {
  WriteFile(list_, "# notes\nother\r\n\nkeep");
  ASSERT_EQ(::chown(list_.c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chmod(list_.c_str(), 0604), 0);
  const ino_t before = StatOf(list_).st_ino;
  ASSERT_TRUE(SetAttributes(photo_, kAttrHidden).ok());
  EXPECT_EQ(ReadFile(list_), "# notes\nother\r\n\nkeep\nphoto.jpg\n");
  const struct stat after = StatOf(list_);
  EXPECT_NE(after.st_ino, before) << "replaced in one step, not written over";
  EXPECT_EQ(after.st_uid, 1234u);
  EXPECT_EQ(after.st_gid, 5678u);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  ASSERT_TRUE(SetAttributes(photo_, 0).ok());
  EXPECT_EQ(ReadFile(list_), "# notes\nother\r\n\nkeep\n");
  EXPECT_EQ(StatOf(list_).st_uid, 1234u);
}

// The folder's stamps are the user's: rewriting its list, which the system counts as a change of
// the folder, puts them back, to the nanosecond.
TEST_F(FolderHiddenListTest, FolderStampsStay) {
  const timespec stamps[2] = {{1'500'000'000, 123'456'789}, {1'400'000'000, 987'654'321}};
  const auto same_stamps = [&] {
    const struct stat status = StatOf(dir_.path());
    return status.st_atim.tv_sec == stamps[0].tv_sec &&
           status.st_atim.tv_nsec == stamps[0].tv_nsec &&
           status.st_mtim.tv_sec == stamps[1].tv_sec && status.st_mtim.tv_nsec == stamps[1].tv_nsec;
  };
  ASSERT_EQ(::utimensat(AT_FDCWD, dir_.path().c_str(), stamps, 0), 0);
  ASSERT_TRUE(SetAttributes(photo_, kAttrHidden).ok());
  EXPECT_TRUE(same_stamps()) << "after hiding";
  ASSERT_EQ(::utimensat(AT_FDCWD, dir_.path().c_str(), stamps, 0), 0);
  ASSERT_TRUE(testing::RenameItem(U16(photo_), U16(dir_ / "Photo.jpg")));
  EXPECT_TRUE(same_stamps()) << "after renaming a listed name";
  ASSERT_TRUE(SetAttributes(dir_ / "Photo.jpg", 0).ok());
  EXPECT_TRUE(same_stamps()) << "after un-hiding";
  // A list that cannot be rewritten (here a folder in its place) leaves them too.
  WriteFile(dir_ / "other.txt", "x");
  fs::remove(list_);
  fs::create_directory(list_);
  ASSERT_EQ(::utimensat(AT_FDCWD, dir_.path().c_str(), stamps, 0), 0);
  EXPECT_FALSE(SetAttributes(dir_ / "other.txt", kAttrHidden).ok());
  EXPECT_TRUE(same_stamps()) << "after a refused change";
}

// A store read while the folder had no list (as a run's record keeps it) puts the folder back as
// it was: the list the hiding made goes once it lists nothing, and stays while it holds another
// line or is no regular file now; the folder keeps its stamps throughout.
TEST_F(FolderHiddenListTest, AStoreFromBeforeTheListRemovesItOnceItListsNothing) {
  struct Case {
    const char* what;
    std::function<void()> after_hiding;
    bool list_stays;
  };
  const Case cases[] = {
      {"alone", [] {}, false},
      {"another line", [&] { WriteFile(list_, ReadFile(list_) + "other\n"); }, true},
      {"a link now",
       [&] {
         fs::remove(list_);
         fs::create_symlink("names", list_);
       },
       true},
  };
  const timespec stamps[2] = {{1'500'000'000, 123'456'789}, {1'400'000'000, 987'654'321}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto folder = Folder::Open(U16(dir_.path()));
    ASSERT_TRUE(folder.ok());
    const auto entry = folder->Describe(u"photo.jpg");
    ASSERT_TRUE(entry.ok());
    const auto store = folder->ReadAttributeStore(*entry);
    ASSERT_TRUE(store.ok());
    EXPECT_FALSE(store->list_exists);
    ASSERT_TRUE(SetAttributes(photo_, kAttrHidden).ok());
    ASSERT_TRUE(fs::exists(list_));
    c.after_hiding();
    ASSERT_EQ(::utimensat(AT_FDCWD, dir_.path().c_str(), stamps, 0), 0);

    EXPECT_TRUE(folder->RestoreAttributeStore(*entry, *store).ok());
    EXPECT_EQ(fs::is_symlink(list_) || fs::exists(list_), c.list_stays);
    EXPECT_FALSE(ReadsHidden(photo_));
    const struct stat status = StatOf(dir_.path());
    EXPECT_EQ(status.st_mtim.tv_sec, stamps[1].tv_sec);
    EXPECT_EQ(status.st_mtim.tv_nsec, stamps[1].tv_nsec);
    if (fs::is_regular_file(list_)) {
      EXPECT_EQ(ReadFile(list_), "other\n");
    }
    fs::remove(list_);
  }
}

// A list that is a link, a FIFO or larger than 1 MiB is never read (nor opened, for the FIFO),
// and a change that needs it fails with nothing changed: the item keeps its bit, the list its
// contents.
TEST_F(FolderHiddenListTest, ListThatIsNoSmallRegularFileIsNotRead) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const fs::path names = dir_ / "names";
  const Case cases[] = {
      {"link", [&] { fs::create_symlink("names", list_); }},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(list_.c_str(), 0644), 0); }},
      {"over 1 MiB", [&] { WriteFile(list_, "photo.jpg\n" + std::string(1 << 20, '#')); }},
  };
  for (const Case& c : cases) {
    WriteFile(names, "photo.jpg\n");
    c.make();
    const struct stat before = StatOf(list_);
    EXPECT_FALSE(ReadsHidden(photo_)) << c.what;
    const Status hidden = SetAttributes(photo_, kAttrHidden);
    EXPECT_EQ(hidden.error(), make_error_code(FileError::HiddenListUnusable)) << c.what;
    EXPECT_FALSE(testing::GetXattr(photo_, "user.DOSATTRIB").has_value()) << c.what;
    const struct stat after = StatOf(list_);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_size, before.st_size) << c.what;
    EXPECT_EQ(ReadFile(names), "photo.jpg\n") << c.what;
    fs::remove(list_);
  }
}

// Listing a folder reads its list once, not once for each entry, and not again while it stays
// the same file; opens of the list are counted by the kernel's inotify.
TEST_F(FolderHiddenListTest, ListIsReadOnceAListing) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(dir_ / name, "x");
  WriteFile(list_, "b.txt\n");
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watcher, 0);
  ASSERT_GE(::inotify_add_watch(watcher, list_.c_str(), IN_OPEN), 0);
  const auto opens = [&] {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watcher, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got; ++count) {
        at += static_cast<ssize_t>(sizeof(inotify_event) +
                                   reinterpret_cast<inotify_event*>(buffer + at)->len);
      }
    }
    return count;
  };
  auto folder = Folder::Open(U16(dir_.path()));
  ASSERT_TRUE(folder.ok());
  int hidden = 0;
  ASSERT_TRUE(folder
                  ->List([&](const DirectoryEntry& entry) {
                    hidden += (entry.attributes & kAttrHidden) != 0 ? 1 : 0;
                    return true;
                  })
                  .ok());
  EXPECT_EQ(hidden, 2) << "b.txt and .hidden itself";
  EXPECT_EQ(opens(), 1);
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    ASSERT_TRUE(folder->Describe(U16(name)).ok());
  ASSERT_TRUE(folder->List([](const DirectoryEntry&) { return true; }).ok());
  EXPECT_EQ(opens(), 0) << "the same list is not read again";
  ::close(watcher);
}

// Writers sharing one open folder take their turns: no change of the list is lost.
TEST_F(FolderHiddenListTest, ChangesOfOneFolderAreMadeInTurn) {
  constexpr int kPerWriter = 30;
  auto folder = Folder::Open(U16(dir_.path()));
  ASSERT_TRUE(folder.ok());
  const auto hide = [&](char writer) {
    for (int i = 0; i < kPerWriter; ++i) {
      const std::string name = std::string(1, writer) + std::to_string(i);
      WriteFile(dir_ / name, "x");
      const auto entry = folder->Describe(U16(name));
      EXPECT_TRUE(entry.ok() && folder->SetAttributes(*entry, kAttrHidden).ok()) << name;
    }
  };
  std::thread first(hide, 'a');
  std::thread second(hide, 'b');
  first.join();
  second.join();
  EXPECT_EQ(posix::ParseHiddenList(ReadFile(list_)).size(), 2u * kPerWriter);
}

// Only the folder's owner may put its stamps back: anyone else's change of the list is refused
// before anything is written.
TEST_F(FolderHiddenListTest, OnlyTheFoldersOwnerRewritesItsList) {
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  ASSERT_EQ(::chown(photo_.c_str(), 65534, 65534), 0);
  const auto refused = testing::RunAsNobody([&] {
    const Status hidden = SetAttributes(photo_, kAttrHidden);
    return hidden.error() == std::errc::operation_not_permitted;
  });
  if (!refused) GTEST_SKIP() << "changing to another user needs root";
  EXPECT_TRUE(*refused);
  EXPECT_FALSE(fs::exists(list_));
  EXPECT_FALSE(testing::GetXattr(photo_, "user.DOSATTRIB").has_value());
}

}  // namespace
}  // namespace stampwise::platform
