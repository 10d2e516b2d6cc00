// stampwise-run where a run could write outside the selection or tell what did not happen: links
// in and as the selection, writes the system refuses, trees deeper than a path can name,
// selections and settings files from outside, report files behind links, accessed stamps.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "jpeg_tools.h"
#include "platform/folder.h"
#include "platform/posix/test_hooks.h"
#include "support/ntfs_volume.h"
#include "support/opened_entries.h"
#include "support/scratch_mount.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using testing::Contents;
using testing::Outcome;
using testing::WriteFile;

// 2010-10-10 10:10:10 and 2011-05-06 07:08:09 UTC.
constexpr const char* kEntered = "2010-10-10 10:10:10";
constexpr long long kEnteredSeconds = 1286705410;
constexpr const char* kPhotoEntered = "2011-05-06 07:08:09";
constexpr const char* kPhotoDates =
    "-DateTimeOriginal=2001:02:03 04:05:06 -CreateDate=2001:02:03 04:05:06 "
    "-ModifyDate=2001:02:03 04:05:06";
constexpr int kDeepTree = 3000;
constexpr long long kTwoDays = 2LL * 24 * 3600;

struct statx Lstat(const fs::path& path) {
  struct statx info {};
  EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &info), 0)
      << path;
  return info;
}

long long ModifiedOf(const fs::path& path) { return Lstat(path).stx_mtime.tv_sec; }
long long AccessedOf(const fs::path& path) { return Lstat(path).stx_atime.tv_sec; }

void SetAccessed(const fs::path& path, long long seconds) {
  const timespec times[2] = {{seconds, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A chain of folders "d" under top, taken down from below through descriptors: no path names
// its lower levels.
void RemoveDeepTree(const fs::path& top) {
  std::vector<int> levels{::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  while (levels.back() >= 0) {
    levels.push_back(::openat(levels.back(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  levels.pop_back();
  ::unlinkat(levels.back(), "deepest.txt", 0);
  for (std::size_t level = levels.size() - 1; level > 0; --level) {
    ::close(levels[level]);
    ::unlinkat(levels[level - 1], "d", AT_REMOVEDIR);
  }
  ::close(levels.front());
}

class SafetyCliTest : public testing::CliTest {
 protected:
  // --set arguments: the given rows of the file and folder tabs set to the entered value, the
  // other rows off, sub-folders walked.
  static std::vector<std::string> Stamps(std::vector<std::string> rows,
                                         const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments{"--set", "Folder Settings\\SubDir=1"};
    for (const char* tab : {"File Settings", "Folder Settings"}) {
      arguments.insert(arguments.end(), {"--set", std::string(tab) + "\\DateTime=1"});
      for (const char* row : {"Created", "Modified", "Accessed"}) {
        const bool on = std::find(rows.begin(), rows.end(), row) != rows.end();
        for (const char* part : {"Date", "Time"}) {
          arguments.insert(arguments.end(), {"--set", std::string(tab) + "\\" + row + part + "=" +
                                                          (on ? "1" : "0")});
        }
        arguments.insert(arguments.end(),
                         {"--set", std::string(tab) + "\\" + row + "Value=" + kEntered});
      }
    }
    for (const std::string& value : more) arguments.insert(arguments.end(), {"--set", value});
    return arguments;
  }

  static std::vector<std::string> With(std::vector<std::string> arguments, const fs::path& item) {
    arguments.push_back(item.string());
    return arguments;
  }

  static std::vector<std::string> PhotoToo() {
    return {"File Settings\\PhotoDate=1", "File Settings\\PhotoTime=1",
            std::string("File Settings\\PhotoValue=") + kPhotoEntered};
  }

  void MakePhoto(const fs::path& path) {
    for (const char* tool : {"convert", "exiftool"}) {
      if (!testing::Installed(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    testing::MakeJpeg(path, kPhotoDates);
  }
};

// A link found in a walked folder is changed itself; what it names, outside the selection, is
// neither entered nor read nor written, and being no photo is no failure.
TEST_F(SafetyCliTest, LinksInAWalkedFolderAreChangedThemselvesOnly) {
  fs::create_directories(Tree() / "sel");
  fs::create_directories(dir_ / "outside");
  MakePhoto(dir_ / "outside" / "photo.jpg");
  if (HasFatalFailure() || IsSkipped()) return;
  WriteFile(dir_ / "outside" / "inner.txt");
  fs::create_symlink("../../outside/photo.jpg", Tree() / "sel" / "link.jpg");
  fs::create_symlink("../../outside", Tree() / "sel" / "folder-link");
  const std::string photo_before = Contents(dir_ / "outside" / "photo.jpg");
  const long long photo_modified = ModifiedOf(dir_ / "outside" / "photo.jpg");
  const long long inner_modified = ModifiedOf(dir_ / "outside" / "inner.txt");

  const Outcome run = Run(With(Stamps({"Modified"}, PhotoToo()), Tree() / "sel"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\n0 file(s) failed\n"), std::string::npos) << run.out;
  EXPECT_EQ(ModifiedOf(Tree() / "sel" / "link.jpg"), kEnteredSeconds);
  EXPECT_EQ(ModifiedOf(Tree() / "sel" / "folder-link"), kEnteredSeconds);
  EXPECT_EQ(Contents(dir_ / "outside" / "photo.jpg"), photo_before);
  EXPECT_EQ(ModifiedOf(dir_ / "outside" / "photo.jpg"), photo_modified);
  EXPECT_EQ(ModifiedOf(dir_ / "outside" / "inner.txt"), inner_modified);

  // A link holds no attribute bits of its own: asked for one, it fails, and its target keeps
  // its mode.
  const mode_t mode = Lstat(dir_ / "outside" / "photo.jpg").stx_mode;
  const Outcome attributes =
      Run({"--set", "File Settings\\ReadOnly=1", (Tree() / "sel" / "link.jpg").string()});
  EXPECT_EQ(attributes.status, 1) << attributes.out;
  EXPECT_NE(attributes.out.find("link.jpg failed"), std::string::npos) << attributes.out;
  EXPECT_EQ(Lstat(dir_ / "outside" / "photo.jpg").stx_mode, mode);
}

// What a selected link means: a folder link is walked like the folder (the user chose it), and
// is then changed itself; a file link is changed itself.
TEST_F(SafetyCliTest, ASelectedFolderLinkIsWalkedAndAFileLinkChangedItself) {
  fs::create_directories(dir_ / "outside");
  fs::create_directories(dir_ / "elsewhere");
  WriteFile(dir_ / "outside" / "inner.txt");
  WriteFile(dir_ / "elsewhere" / "target.txt");
  fs::create_symlink("../outside", Tree() / "folder-link");
  fs::create_symlink("../elsewhere/target.txt", Tree() / "file-link");
  const long long target_modified = ModifiedOf(dir_ / "elsewhere" / "target.txt");
  const long long folder_modified = ModifiedOf(dir_ / "outside");

  const Outcome run =
      Run(With(With(Stamps({"Modified"}), Tree() / "folder-link"), Tree() / "file-link"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ModifiedOf(dir_ / "outside" / "inner.txt"), kEnteredSeconds);
  EXPECT_EQ(ModifiedOf(Tree() / "folder-link"), kEnteredSeconds);
  EXPECT_EQ(ModifiedOf(Tree() / "file-link"), kEnteredSeconds);
  EXPECT_EQ(ModifiedOf(dir_ / "elsewhere" / "target.txt"), target_modified);
  EXPECT_EQ(ModifiedOf(dir_ / "outside"), folder_modified) << "the link took the stamp";
}

// A write the system refuses fails its item, with the failure line and status 1: on a read-only
// volume and on an immutable file, for stamps and for attributes.
TEST_F(SafetyCliTest, RefusedWritesFailTheItem) {
  testing::ScratchMount volume(dir_ / "volume", "tmpfs", "size=1m");
  if (!volume.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  WriteFile(dir_ / "volume" / "a.txt");
  ::chmod((dir_ / "volume" / "a.txt").c_str(), 0644);
  ASSERT_TRUE(volume.MakeReadOnly());
  WriteFile(Tree() / "locked.txt");
  ::chmod((Tree() / "locked.txt").c_str(), 0644);
  if (!testing::SetImmutable(Tree() / "locked.txt", true)) {
    GTEST_SKIP() << "this volume has no immutable flag";
  }
  const struct {
    const char* what;
    std::vector<std::string> settings;
  } runs[] = {
      {"stamps", Stamps({"Modified"})},
      {"attributes", {"--set", "File Settings\\ReadOnly=1"}},
  };
  for (const fs::path& file : {dir_ / "volume" / "a.txt", Tree() / "locked.txt"}) {
    for (const auto& run : runs) {
      SCOPED_TRACE(file.string() + ", " + run.what);
      const Outcome outcome = Run(With(run.settings, file));
      EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
      EXPECT_NE(outcome.out.find("\n0 file(s) modified\n"), std::string::npos) << outcome.out;
      EXPECT_NE(outcome.out.find("\n1 file(s) failed\n"), std::string::npos) << outcome.out;
      EXPECT_NE(outcome.out.find(file.string() + " failed"), std::string::npos);
      EXPECT_NE(ModifiedOf(file), kEnteredSeconds);
      EXPECT_EQ(Lstat(file).stx_mode & 0777, 0644u);
    }
  }
  testing::SetImmutable(Tree() / "locked.txt", false);
}

// A tree deeper than any path can name is walked to its last level: every folder is reached from
// its parent's descriptor.
TEST_F(SafetyCliTest, ATreeDeeperThanAPathCanNameIsWalkedWhole) {
  int fd = ::open(Tree().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0; level < kDeepTree; ++level) {
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << level;
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
    ASSERT_GE(fd, 0) << level;
  }
  const int file = ::openat(fd, "deepest.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(file, 0);
  ::close(file);

  const Outcome run = Run(With(Stamps({"Modified"}), Tree() / "d"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\n1 file(s) modified\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n" + std::to_string(kDeepTree) + " folder(s) modified\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("\n0 folder(s) failed\n"), std::string::npos);
  struct stat deepest {};
  ASSERT_EQ(::fstatat(fd, "deepest.txt", &deepest, 0), 0);
  EXPECT_EQ(deepest.st_mtim.tv_sec, kEnteredSeconds);
  ::close(fd);
  RemoveDeepTree(Tree());
}

// A selection text is decoded as the command line's paths are: a name that is no UTF-8 still
// names its item.
TEST_F(SafetyCliTest, ASelectionTextKeepsNamesThatAreNoUtf8) {
  const fs::path file = Tree() / "caf\xE9.txt";
  WriteFile(file);
  const Outcome stamped = Run([&] {
    std::vector<std::string> arguments = Stamps({"Modified"});
    arguments.insert(arguments.end(), {"--selection", "0 " + file.string() + "|"});
    return arguments;
  }());
  EXPECT_EQ(stamped.status, 0) << stamped.out << stamped.err;
  EXPECT_NE(stamped.out.find("\n1 file(s) modified\n"), std::string::npos) << stamped.out;
  EXPECT_EQ(ModifiedOf(file), kEnteredSeconds);
}

// Reading never changes an accessed stamp: on a volume that updates it on every read, stamps two
// days old survive a simulation that reads photo dates and a run that writes the modified stamp
// alone.
TEST_F(SafetyCliTest, AccessedStampsSurviveASimulationAndAModifiedOnlyRun) {
  testing::ScratchMount volume(dir_ / "volume", "tmpfs", "size=4m", MS_STRICTATIME);
  if (!volume.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path root = dir_ / "volume" / "album";
  fs::create_directories(root / "sub");
  MakePhoto(root / "sub" / "photo.jpg");
  if (HasFatalFailure() || IsSkipped()) return;
  const long long old = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count() -
                        kTwoDays;
  const fs::path items[] = {root, root / "sub", root / "sub" / "photo.jpg"};
  const struct {
    const char* what;
    std::vector<std::string> arguments;
  } runs[] = {
      {"simulation",
       [] {
         std::vector<std::string> arguments = Stamps({"Modified", "Accessed"}, PhotoToo());
         arguments.push_back("--simulate");
         return arguments;
       }()},
      {"modified only", Stamps({"Modified"})},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.what);
    for (const fs::path& item : items) SetAccessed(item, old);
    const Outcome outcome = Run(With(run.arguments, root));
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    for (const fs::path& item : items) EXPECT_EQ(AccessedOf(item), old) << item;
  }
}

// A run leaves the stamps it does not change unwritten: on a fresh tree, whose birth times
// carry a fraction of a second, a restamp of the modified and accessed stamps opens no file
// (each write goes through the listed folder) and gives no item a record; one that sets the
// created time keeps it in every item's user.DOSATTRIB. On the disk of the tests and on tmpfs.
TEST_F(SafetyCliTest, AStampTheRunDoesNotChangeIsNotWritten) {
  testing::ScratchMount volume(dir_ / "volume", "tmpfs", "size=4m");
  std::vector<fs::path> places{Tree()};
  if (volume.mounted()) places.push_back(dir_ / "volume");
  const struct {
    std::vector<std::string> rows;
    bool record;  // every item gets user.DOSATTRIB
  } cases[] = {{{"Modified", "Accessed"}, false}, {{"Created", "Modified"}, true}};
  for (const fs::path& place : places) {
    for (const auto& c : cases) {
      SCOPED_TRACE(place.string() + (c.record ? ", created set" : ", created left"));
      const fs::path root = place / "fresh";
      fs::remove_all(root);
      fs::create_directories(root / "sub");
      const std::vector<fs::path> files{root / "a.txt", root / "b.txt", root / "sub" / "c.txt"};
      for (const fs::path& file : files) WriteFile(file);
      testing::OpenedEntries opened({root, root / "sub"});
      ASSERT_TRUE(opened.watching());
      const Outcome run = Run(With(Stamps(c.rows), root));
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      EXPECT_NE(run.out.find("\n3 file(s) modified\n"), std::string::npos) << run.out;
      if (!c.record) {
        EXPECT_EQ(opened.Files(), std::set<fs::path>());
      }
      for (const fs::path& item : {files[0], files[1], files[2], root / "sub", root}) {
        EXPECT_EQ(ModifiedOf(item), kEnteredSeconds) << item;
        EXPECT_EQ(::lgetxattr(item.c_str(), "user.DOSATTRIB", nullptr, 0) > 0, c.record) << item;
      }
    }
  }
}

// A settings file named on the command line must be a regular file of sensible size; anything
// else is bad input (status 2) and nothing runs.
TEST_F(SafetyCliTest, ASettingsFileMustBeARegularFileOfBoundedSize) {
  WriteFile(Tree() / "a.txt");
  ASSERT_EQ(::mkfifo((dir_ / "fifo.reg").c_str(), 0600), 0);
  const int huge = ::open((dir_ / "huge.reg").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::ftruncate(huge, 16 * 1024 * 1024 + 1), 0);
  ::close(huge);
  const struct {
    std::string file;
    const char* message;
  } cases[] = {
      {(dir_ / "missing.reg").string(), "No such file"},
      {"/dev/zero", "not a regular file"},
      {(dir_ / "fifo.reg").string(), "not a regular file"},
      {dir_.path().string(), "not a regular file"},
      {(dir_ / "huge.reg").string(), "larger than"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run({"--settings", c.file, "--set", "File Settings\\Hidden=1", "tree"});
    EXPECT_EQ(outcome.status, 2) << c.file << outcome.err;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
  }
}

// A report file already there as a link is replaced by the report; what it named stays as it
// was.
TEST_F(SafetyCliTest, AReportNameThatIsALinkIsReplacedNotWrittenThrough) {
  WriteFile(Tree() / "a.txt");
  fs::create_directories(dir_ / "reports");
  WriteFile(dir_ / "precious.txt", "precious");
  fs::create_symlink(dir_ / "precious.txt", dir_ / "reports" / "SW Summary - Report.txt");
  const Outcome outcome =
      Run({"--simulate", "--report", (dir_ / "reports").string(), Tree().string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Contents(dir_ / "precious.txt"), "precious");
  EXPECT_FALSE(fs::is_symlink(dir_ / "reports" / "SW Summary - Report.txt"));
  EXPECT_NE(Contents(dir_ / "reports" / "SW Summary - Report.txt").find("file(s) analysed"),
            std::string::npos);
}

// A run killed between the two steps of a case-only rename (on a volume that folds case) leaves
// the file under a temporary name; the next start of stampwise-run, whatever it is asked,
// finishes the rename first and says so.
TEST_F(SafetyCliTest, TheNextStartFinishesARenameAKilledRunLeftHalfDone) {
  std::string why;
  if (!testing::NtfsVolume::Available(why)) GTEST_SKIP() << why;
  testing::NtfsVolume volume(testing::NtfsVolume::Driver::kIgnoreCase);
  WriteFile(volume / "report.txt", "contents");
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    platform::posix::test_hooks::between_rename_steps = [] { ::raise(SIGKILL); };
    auto folder = platform::Folder::Open(volume.root().u16string());
    (void)folder->Rename(*folder->Describe(u"report.txt"), u"REPORT.TXT");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_FALSE(fs::exists(volume / "report.txt"));

  const Outcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(
      outcome.err.find("finished the interrupted rename of " + (volume / "REPORT.TXT").string()),
      std::string::npos)
      << outcome.err;
  volume.Remount(testing::NtfsVolume::Driver::kCaseSensitive);
  EXPECT_EQ(Contents(volume / "REPORT.TXT"), "contents");
  EXPECT_TRUE(Run({"--help"}).err.empty()) << "nothing is left to do";
}

}  // namespace
}  // namespace stampwise
