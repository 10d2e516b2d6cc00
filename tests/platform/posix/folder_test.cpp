/*
 * Checks that a Folder acts on the very item it described and not on whatever has its name now.
 * The tests open "sel", read an entry, swap the item on disk for another file, folder or link as a
 * second program could, and then expect the call with the old entry to be refused. A separate
 * "outside" folder serves as the link target and must stay unchanged. The remaining tests cover
 * how links are described, the limits of ReadUserFile, and replacements that take effect only on
 * Commit.
 */
#include "platform/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/file.h"
#include "posix_test_support.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

namespace fs = std::filesystem;
using testing::U16;

// A moment in 2012, far from the time the test files are written, so a stamp set through a link
// would show on the outside file.
constexpr FileTime kStamp = 130'000'000'000'000'000;

Folder OpenFolder(const fs::path& path) {
  auto folder = Folder::Open(U16(path));
  EXPECT_TRUE(folder.ok()) << path << ": " << folder.error().message();
  return std::move(*folder);
}

// Reads the entry as it is now, including the identity that later calls compare. A failure is
// recorded and yields an empty entry, so the test goes on.
DirectoryEntry Entry(const Folder& folder, const char* name) {
  auto entry = folder.Describe(U16(name));
  EXPECT_TRUE(entry.ok()) << name << ": " << entry.error().message();
  return entry.ok() ? *entry : DirectoryEntry{};
}

// "sel" is the folder under test; "outside" holds what a followed link would reach. The mode of
// the outside file is set to 0644 explicitly, so the umask cannot affect the later check.
class FolderTest : public ::testing::Test {
 protected:
  FolderTest() {
    fs::create_directories(dir_ / "sel" / "album");
    fs::create_directories(dir_ / "outside");
    testing::WriteFile(dir_ / "outside" / "photo.jpg", "outside");
    testing::WriteFile(dir_ / "sel" / "a.txt", "a");
    ::chmod((dir_ / "outside" / "photo.jpg").c_str(), 0644);
  }

  // Puts a link to the outside folder (or file) where name was.
  void SwapForLink(const char* name, const char* target) {
    fs::remove_all(dir_ / "sel" / name);
    fs::create_symlink(dir_ / "outside" / target, dir_ / "sel" / name);
  }

  testing::TempDir dir_;
};

TEST_F(FolderTest, AFolderSwappedForALinkOrAnotherFolderIsNotEntered) {
  const Folder sel = OpenFolder(dir_ / "sel");
  const DirectoryEntry album = Entry(sel, "album");
  // Opening works before the swap, so the refusals below come from the swap alone.
  ASSERT_TRUE(sel.OpenChild(album).ok());

  // Another folder renamed into its place, as a second program would do it.
  fs::create_directory(dir_ / "sel" / "other");
  // "other" already exists while album is removed, so it cannot be given album's freed inode
  // number and pass for it.
  fs::remove(dir_ / "sel" / "album");
  fs::rename(dir_ / "sel" / "other", dir_ / "sel" / "album");
  EXPECT_EQ(sel.OpenChild(album).error(), FileError::ItemReplaced);

  // The empty target name makes the link point to the outside folder itself.
  SwapForLink("album", "");
  const auto through_link = sel.OpenChild(album);
  ASSERT_FALSE(through_link.ok());
  // Either error is a proper refusal: O_NOFOLLOW reports a link as too many levels, O_DIRECTORY as
  // not a directory.
  EXPECT_TRUE(through_link.error() == std::errc::not_a_directory ||
              through_link.error() == std::errc::too_many_symbolic_link_levels)
      << through_link.error().message();
}

// Each write checks that the entry is still the item read; one put in its place since is left
// as it is.
TEST_F(FolderTest, WritesRefuseAnEntryReplacedSinceItWasRead) {
  // Every write has the same signature so that one loop can run them all. Stamps appear twice,
  // without and with a creation time, and each form has to make the check.
  const struct {
    const char* what;
    std::function<Status(const Folder&, const DirectoryEntry&)> write;
  } writes[] = {
      {"stamps",
       [](const Folder& f, const DirectoryEntry& e) {
         return f.SetTimes(e, {std::nullopt, kStamp, kStamp});
       }},
      {"stamps with created",
       [](const Folder& f, const DirectoryEntry& e) {
         return f.SetTimes(e, {kStamp, kStamp, kStamp});
       }},
      {"attributes",
       [](const Folder& f, const DirectoryEntry& e) { return f.SetAttributes(e, kAttrReadOnly); }},
      {"rename", [](const Folder& f, const DirectoryEntry& e) { return f.Rename(e, u"A.TXT"); }},
      {"contents",
       [](const Folder& f, const DirectoryEntry& e) {
         // Opening for writing must already be refused, before any content could change; status()
         // keeps only the outcome.
         return f.OpenFile(e, FileAccess::ReadWrite).status();
       }},
  };
  struct stat before {};
  ASSERT_EQ(::stat((dir_ / "outside" / "photo.jpg").c_str(), &before), 0);
  // Numbers the hard links in "outside": five writes with two swaps each use the names 0 to 9.
  int kept = 0;
  for (const auto& write : writes) {
    SCOPED_TRACE(write.what);
    fs::remove(dir_ / "sel" / "a.txt");
    testing::WriteFile(dir_ / "sel" / "a.txt", "a");
    const Folder sel = OpenFolder(dir_ / "sel");
    // Read once, before both swaps. In the second round the link replaces the file from the first
    // swap, and this entry still means the original.
    const DirectoryEntry read = Entry(sel, "a.txt");
    for (const bool as_link : {false, true}) {
      // What was there stays in use elsewhere, so that no new entry takes its inode number.
      fs::create_hard_link(dir_ / "sel" / "a.txt", dir_ / "outside" / std::to_string(kept++));
      // Made beside it, then renamed over it, as a second program would swap it.
      if (as_link) {
        fs::create_symlink(dir_ / "outside" / "photo.jpg", dir_ / "sel" / "swap");
      } else {
        testing::WriteFile(dir_ / "sel" / "swap", "another");
      }
      // The rename replaces a.txt in one step, so the name is never missing and the refusal cannot
      // come from a file not found.
      fs::rename(dir_ / "sel" / "swap", dir_ / "sel" / "a.txt");
      const Status refused = write.write(sel, read);
      // A link is refused as one where the write cannot but open the entry.
      EXPECT_TRUE(refused.error() == FileError::ItemReplaced ||
                  (as_link && refused.error() == std::errc::too_many_symbolic_link_levels))
          << as_link << ": " << refused.error().message();
    }
    struct stat outside {};
    ::stat((dir_ / "outside" / "photo.jpg").c_str(), &outside);
    // Had a write followed the link, read-only would have cleared the write bit of 0644, and
    // kStamp would have moved the modification time back to 2012.
    EXPECT_EQ(outside.st_mode & 0777, 0644u);
    EXPECT_EQ(outside.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(testing::ReadFile(dir_ / "outside" / "photo.jpg"), "outside");
  }
}

TEST_F(FolderTest, ALinkIsDescribedItselfAndNeverOpenedAsAFile) {
  fs::create_symlink(dir_ / "outside" / "photo.jpg", dir_ / "sel" / "link.jpg");
  fs::create_symlink(dir_ / "outside", dir_ / "sel" / "folder-link");
  const Folder sel = OpenFolder(dir_ / "sel");
  struct stat own {};
  ASSERT_EQ(::lstat((dir_ / "sel" / "link.jpg").c_str(), &own), 0);
  const DirectoryEntry link = Entry(sel, "link.jpg");
  EXPECT_TRUE(link.is_link);
  // lstat gives the inode of the link itself; the target's number here would mean that the link
  // had been followed.
  EXPECT_EQ(link.identity.index, own.st_ino);
  EXPECT_EQ(link.attributes, kAttrReparsePoint);
  EXPECT_EQ(Entry(sel, "folder-link").attributes, kAttrReparsePoint | kAttrDirectory);
  for (const FileAccess access : {FileAccess::Read, FileAccess::ReadWrite}) {
    EXPECT_EQ(sel.OpenFile(link, access).error(), std::errc::too_many_symbolic_link_levels);
  }
  // The directory bit on a link to a folder describes its target and does not make it a folder to
  // enter.
  EXPECT_FALSE(sel.OpenChild(Entry(sel, "folder-link")).ok());
}

// Turns a FileError into a condition, so that one table column can hold it beside std::errc
// values.
std::error_condition Condition(FileError error) {
  return make_error_code(error).default_error_condition();
}

TEST(ReadUserFile, ReadsOnlyARegularFileOfBoundedSize) {
  const testing::TempDir dir;
  testing::WriteFile(dir / "small.reg", "settings");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  {
    // Sparse: one byte over the bound costs no disk.
    const int fd = ::open((dir / "huge.reg").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(::ftruncate(fd, kMaxUserFileSize + 1), 0);
    ::close(fd);
  }
  // Opening a FIFO to read normally waits for a writer, and /dev/zero has no end, so both must be
  // refused without a blocking open or an endless read.
  const struct {
    const char* path;
    std::error_condition expected;
  } cases[] = {
      {"missing.reg", std::errc::no_such_file_or_directory},
      {"fifo", Condition(FileError::NotRegularFile)},
      {"/dev/zero", Condition(FileError::NotRegularFile)},
      {"", Condition(FileError::NotRegularFile)},  // the folder itself
      {"huge.reg", Condition(FileError::TooLarge)},
  };
  for (const auto& c : cases) {
    // Absolute paths are used as they stand; the empty one joins to the temporary folder itself.
    const fs::path path = c.path[0] == '/' ? fs::path(c.path) : dir / c.path;
    EXPECT_EQ(ReadUserFile(U16(path), kMaxUserFileSize).error(), c.expected) << c.path;
  }
  const auto small = ReadUserFile(U16(dir / "small.reg"), kMaxUserFileSize);
  ASSERT_TRUE(small.ok());
  EXPECT_EQ(std::string(small->begin(), small->end()), "settings");
}

TEST_F(FolderTest, AReplacementTakesTheNameOfALinkWithoutFollowingIt) {
  fs::create_symlink(dir_ / "outside" / "photo.jpg", dir_ / "sel" / "report.txt");
  const Folder sel = OpenFolder(dir_ / "sel");
  {
    // The block destroys the replacement without a Commit, after content has been appended to it.
    auto dropped = sel.CreateReplacement(u"report.txt");
    ASSERT_TRUE(dropped.ok());
    ASSERT_TRUE(dropped->Append(testing::Bytes("never")).ok());
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_ / "sel")) ++entries;
  // The three are album, a.txt and the link report.txt; a leftover temporary file would make a
  // fourth.
  EXPECT_EQ(entries, 3u) << "an uncommitted replacement leaves nothing behind";
  auto report = sel.CreateReplacement(u"report.txt");
  ASSERT_TRUE(report.ok());
  ASSERT_TRUE(report->Append(testing::Bytes("report")).ok());
  // Commit gives the new content the name. The link itself is replaced, so the file it pointed to
  // keeps its contents.
  ASSERT_TRUE(report->Commit().ok());
  EXPECT_FALSE(fs::is_symlink(dir_ / "sel" / "report.txt"));
  EXPECT_EQ(testing::ReadFile(dir_ / "sel" / "report.txt"), "report");
  EXPECT_EQ(testing::ReadFile(dir_ / "outside" / "photo.jpg"), "outside");
}

}  // namespace
}  // namespace stampwise::platform
