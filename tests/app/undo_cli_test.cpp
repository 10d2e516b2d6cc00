// stampwise-run --undo over what real runs changed: every byte of a photo's metadata (read back
// with exiv2), every stamp to the nanosecond, names, attributes, user.DOSATTRIB and .hidden come
// back; an item changed since, gone or replaced is left alone and reported; a killed run is put
// back as far as it got.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "jpeg_tools.h"
#include "running_run.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using testing::Capture;
using testing::Contents;
using testing::Outcome;
using testing::Quoted;
using testing::WriteFile;

// What an item is, as far as a run may change it, read by the path given, never by listing a
// folder.
struct ItemState {
  std::string bytes;
  std::string exiv2;  // every EXIF and XMP value of a photo
  std::map<std::string, std::string> xattrs;
  std::array<long long, 4> stamps{};  // modified and accessed: seconds, nanoseconds
  mode_t mode = 0;
  bool operator==(const ItemState&) const = default;
};

void PrintTo(const ItemState& state, std::ostream* out) {
  *out << "mode " << std::oct << state.mode << std::dec << ", modified " << state.stamps[0] << "."
       << state.stamps[1] << ", accessed " << state.stamps[2] << "." << state.stamps[3] << ", "
       << state.bytes.size() << " bytes, xattrs";
  for (const auto& [name, value] : state.xattrs) *out << " " << name << "(" << value.size() << ")";
  *out << ", exiv2 " << state.exiv2.size() << " characters";
}

// Reading a file moves its accessed stamp (once, until its change time moves again): the state
// before a run is read first and stamped after, the state after an undo the other way round.
enum class ReadOrder { ContentsFirst, StampsFirst };

std::map<std::string, std::string> Xattrs(const fs::path& path) {
  std::map<std::string, std::string> values;
  std::array<char, 4096> names{};
  const ssize_t length = ::llistxattr(path.c_str(), names.data(), names.size());
  for (ssize_t at = 0; at < length;) {
    const std::string name(names.data() + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    std::array<char, 4096> value{};
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    values[name] = std::string(value.data(), static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
  }
  return values;
}

void ReadStamps(const fs::path& path, ItemState& state) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  state.stamps = {status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_atim.tv_sec,
                  status.st_atim.tv_nsec};
  state.mode = status.st_mode;
}

ItemState StateOf(const fs::path& path, ReadOrder order = ReadOrder::StampsFirst) {
  ItemState state;
  if (order == ReadOrder::StampsFirst) ReadStamps(path, state);
  if (fs::is_regular_file(path)) {
    state.bytes = Contents(path);
    if (path.extension() == ".jpg") {
      state.exiv2 = Capture("exiv2 -q -pa " + Quoted(path.string()) + " 2>/dev/null");
    }
  }
  state.xattrs = Xattrs(path);
  if (order == ReadOrder::ContentsFirst) ReadStamps(path, state);
  return state;
}

// The names a folder's .hidden lists; none when it has none.
std::string HiddenLines(const fs::path& folder) {
  return fs::exists(folder / ".hidden") ? Contents(folder / ".hidden") : std::string();
}

void Stamp(const fs::path& path, const char* when) {
  ASSERT_EQ(
      std::system(("touch -h -d '" + std::string(when) + "' " + Quoted(path.string())).c_str()), 0);
}

// 2019-03-04 05:06:07.987654321 UTC, without a process per file.
void StampQuickly(const fs::path& path) {
  const timespec stamp{1551675967, 987654321};
  const std::array<timespec, 2> stamps{stamp, stamp};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), stamps.data(), AT_SYMLINK_NOFOLLOW), 0);
}

class UndoCliTest : public testing::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (::testing::Test::IsSkipped()) return;
    for (const char* tool : {"convert", "exiftool", "exiv2"}) {
      if (!testing::Installed(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  std::map<std::string, ItemState> States(const std::vector<std::string>& names,
                                          ReadOrder order = ReadOrder::StampsFirst) {
    std::map<std::string, ItemState> states;
    for (const std::string& name : names) states[name] = StateOf(dir_ / name, order);
    return states;
  }
  std::map<std::string, ItemState> StatesBefore(const std::vector<std::string>& names) {
    return States(names, ReadOrder::ContentsFirst);
  }
};

TEST_F(UndoCliTest, ARunAndItsUndoLeaveEveryByteAndStampAsItWas) {
  fs::create_directory(Tree() / "Sub");
  WriteFile(Tree() / "notes.txt", "notes");
  WriteFile(Tree() / "Sub" / "readme.md", "readme");
  // The run makes tree's .hidden and adds to the two that are there: an empty one above the
  // tree, and one with a line of its own in Sub.
  WriteFile(dir_ / ".hidden", "");
  WriteFile(Tree() / "Sub" / ".hidden", "other\n");
  const std::string tags =
      "-DateTimeOriginal=2019:03:04 05:06:07 -SubSecTimeOriginal=123 -ModifyDate=2019:03:04 "
      "05:06:07 -XMP-exif:DateTimeOriginal=2019:03:04 05:06:07.123";
  testing::MakeJpeg(Tree() / "photo.jpg", tags);
  testing::MakeJpeg(Tree() / "Sub" / "locked.jpg", tags);
  fs::permissions(Tree() / "Sub" / "locked.jpg", fs::perms::owner_write, fs::perm_options::remove);
  const std::vector<std::string> names = {"tree/notes.txt", "tree/Sub/readme.md",
                                          "tree/photo.jpg", "tree/Sub/locked.jpg",
                                          "tree/Sub",       "tree"};
  for (const std::string& name : names) Stamp(dir_ / name, "2019-03-04 05:06:07.123456789");
  const auto before = StatesBefore(names);

  const Outcome run =
      Run({"--modified", "2021-07-04 09:15:00", "--created", "2020-01-02 03:04:05", "--photo-date",
           "2021-07-04 09:15:00", "--hidden", "--archive", "--case", "upper", "-r", "tree"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(fs::exists(dir_ / "TREE" / "SUB" / "LOCKED.JPG"));
  EXPECT_NE(Capture("exiv2 -q -pa " + Quoted((dir_ / "TREE" / "PHOTO.JPG").string()))
                .find("2021:07:04 09:15:00"),
            std::string::npos);
  EXPECT_TRUE(Xattrs(dir_ / "TREE" / "NOTES.TXT").contains("user.DOSATTRIB"));
  EXPECT_NE(HiddenLines(dir_ / "TREE").find("NOTES.TXT\n"), std::string::npos);
  EXPECT_NE(HiddenLines(dir_ / "TREE" / "SUB").find("README.MD\n"), std::string::npos);
  EXPECT_EQ(HiddenLines(dir_.path()), "TREE\n");

  const Outcome undo = Run({"--undo"});
  ASSERT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(States(names), before);
  // The list the run made is gone; the others hold what they held.
  EXPECT_FALSE(fs::exists(Tree() / ".hidden"));
  EXPECT_EQ(HiddenLines(Tree() / "Sub"), "other\n");
  EXPECT_TRUE(fs::exists(dir_ / ".hidden"));
  EXPECT_EQ(HiddenLines(dir_.path()), "");
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(Tree())) {
    listed.push_back(entry.path().filename().string());
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Sub", "notes.txt", "photo.jpg"}));
}

TEST_F(UndoCliTest, AnUndoIsARunOfItsOwnThatCanBeUndone) {
  WriteFile(Tree() / "a.txt");
  Stamp(Tree() / "a.txt", "2019-03-04 05:06:07.5");
  const auto before = StatesBefore({"tree/a.txt"});
  ASSERT_EQ(Run({"--modified", "2021-07-04 09:15:00", "--read-only", "tree/a.txt"}).status, 0);
  const auto changed = StatesBefore({"tree/a.txt"});
  ASSERT_EQ(Run({"--undo"}).status, 0);
  EXPECT_EQ(States({"tree/a.txt"}), before);
  ASSERT_EQ(Run({"--undo"}).status, 0);
  EXPECT_EQ(States({"tree/a.txt"}), changed);

  const Outcome listed = Run({"--list-runs"});
  const auto lines = Lines(listed.out);
  ASSERT_EQ(lines.size(), 3u) << listed.out;
  EXPECT_NE(lines[0].find("\t1 item changed\t" + (Tree() / "a.txt").string()), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("\tundo of " + lines[0].substr(0, lines[0].find('\t'))),
            std::string::npos)
      << lines[1];
}

TEST_F(UndoCliTest, ASimulationRecordsNothingAndASimulatedUndoWritesNothing) {
  WriteFile(Tree() / "a.txt");
  ASSERT_EQ(Run({"-n", "--modified", "2021-07-04 09:15:00", "tree/a.txt"}).status, 0);
  EXPECT_EQ(Run({"--list-runs"}).out, "no recorded runs\n");
  ASSERT_EQ(Run({"--modified", "2021-07-04 09:15:00", "--case", "upper", "tree/a.txt"}).status, 0);
  const auto changed = StatesBefore({"tree/A.TXT"});
  const Outcome simulated = Run({"--undo", "-n"});
  EXPECT_EQ(simulated.status, 0) << simulated.err;
  EXPECT_NE(simulated.out.find("name A.TXT → a.txt"), std::string::npos) << simulated.out;
  EXPECT_EQ(States({"tree/A.TXT"}), changed);
  EXPECT_EQ(Lines(Run({"--list-runs"}).out).size(), 1u);
}

// Met in a walk, a photo's sidecar is an item of its own after the photo, whose write changed it
// first. A stamp no row changes stays as it was, to the nanosecond; the simulated undo finds
// what the real one finds (the real one puts the sidecar's own item back before it checks the
// photo's), and the undo puts back every byte and stamp.
TEST_F(UndoCliTest, APhotoAndItsSidecarInAWalkAreUndoneAsTheSimulationSays) {
  const std::vector<std::string> kPhotoDate = {"--photo-date", "2020-02-01 00:00:00"};
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* folder_after;  // the walked folder's name once the run is done
    bool keeps_stamps;
    const char* after_run;  // a command in the folder, or none
    int failed;
  } cases[] = {
      {"the photo date alone", kPhotoDate, "tree", true, nullptr, 0},
      {"with a new modified stamp and names",
       {"--photo-date", "2020-02-01 00:00:00", "--modified", "2021-07-04 09:15:00", "--case",
        "upper"},
       "TREE",
       false,
       nullptr,
       0},
      // Both items are left alone: the sidecar's own, and the photo's, which wrote it too.
      {"the sidecar restamped since", kPhotoDate, "tree", true,
       "touch -d '2022-01-01 00:00:00' b.xmp", 2},
  };
  const std::vector<std::string> names = {"tree/b.jpg", "tree/b.xmp"};
  // Every file of the folder by its name as it stands, never through the run's own listing.
  const auto states_in = [](const fs::path& folder, ReadOrder order) {
    std::map<std::string, ItemState> states;
    for (const auto& entry : fs::directory_iterator(folder)) {
      states[entry.path().filename().string()] = StateOf(entry.path(), order);
    }
    return states;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directory(Tree());
    testing::MakeJpeg(Tree() / "b.jpg", "-DateTimeOriginal=2019:03:04 05:06:07");
    ASSERT_EQ(std::system(("cd " + Quoted(Tree().string()) +
                           " && exiftool -q -o b.xmp '-XMP-exif:DateTimeOriginal=2019:03:04 "
                           "05:06:07'")
                              .c_str()),
              0);
    for (const std::string& name : names) Stamp(dir_ / name, "2019-03-04 05:06:07.123456789");
    const auto before = StatesBefore(names);

    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("tree");
    const Outcome run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path folder = dir_ / c.folder_after;
    if (c.keeps_stamps) {
      for (const std::string& name : names) {
        EXPECT_EQ(StateOf(dir_ / name).stamps, before.at(name).stamps) << name;
      }
      EXPECT_NE(Contents(Tree() / "b.xmp"), before.at("tree/b.xmp").bytes);
    }
    if (c.after_run != nullptr) {
      ASSERT_EQ(std::system(("cd " + Quoted(folder.string()) + " && " + c.after_run).c_str()), 0);
    }
    const auto left = states_in(folder, ReadOrder::ContentsFirst);

    const std::string failed = std::to_string(c.failed) + " file(s) failed";
    const Outcome simulated = Run({"-n", "--undo"});
    EXPECT_EQ(simulated.status, c.failed == 0 ? 0 : 1) << simulated.err;
    EXPECT_NE(simulated.out.find(failed), std::string::npos) << simulated.out << simulated.err;
    EXPECT_EQ(states_in(folder, ReadOrder::StampsFirst), left);

    const Outcome undo = Run({"--undo"});
    EXPECT_EQ(undo.status, c.failed == 0 ? 0 : 1) << undo.err;
    EXPECT_NE(undo.out.find(failed), std::string::npos) << undo.out << undo.err;
    if (c.failed == 0) {
      EXPECT_EQ(States(names), before);
    } else {
      EXPECT_EQ(states_in(folder, ReadOrder::StampsFirst), left);
    }
    fs::remove_all(Tree());
    fs::remove_all(folder);
  }
}

TEST_F(UndoCliTest, ARunWithoutAStateFolderStillRunsAndSaysItCannotBeUndone) {
  WriteFile(dir_ / "state", "a file where the state folder would be");
  WriteFile(Tree() / "a.txt");
  const Outcome run = Run({"--modified", "2021-07-04 09:15:00", "tree/a.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("the run was not recorded and cannot be undone"), std::string::npos)
      << run.err;
  constexpr long long k20210704At0915 = 1625390100;  // the run's zone is UTC
  EXPECT_EQ(StateOf(Tree() / "a.txt").stamps[0], k20210704At0915);
}

struct AfterRun {
  const char* what;
  const char* command;  // run in the tree after the run, before the undo
  const char* reason;
};

TEST_F(UndoCliTest, AnItemChangedGoneOrReplacedSinceTheRunIsLeftAloneAndReported) {
  const std::vector<AfterRun> cases = {
      {"restamped", "touch -d '2022-01-01 00:00:00' restamped.txt",
       "the item was changed again since the run"},
      {"attribute", "chmod a-w attribute.txt", "the item was changed again since the run"},
      {"gone", "rm gone.txt", "No such file or directory"},
      // Made before the old one goes, so that it cannot take its inode number.
      {"replaced", "echo new >new.tmp && mv new.tmp replaced.txt", "another item is there now"},
  };
  WriteFile(Tree() / "kept.txt");
  Stamp(Tree() / "kept.txt", "2019-03-04 05:06:07");
  const auto kept = StatesBefore({"tree/kept.txt"});
  for (const AfterRun& after : cases) WriteFile(Tree() / (std::string(after.what) + ".txt"));
  ASSERT_EQ(Run({"--modified", "2021-07-04 09:15:00", "tree"}).status, 0);
  for (const AfterRun& after : cases) {
    ASSERT_EQ(std::system(("cd " + Quoted(Tree().string()) + " && " + after.command).c_str()), 0);
  }
  std::map<std::string, ItemState> left;
  for (const AfterRun& after : cases) {
    const fs::path path = Tree() / (std::string(after.what) + ".txt");
    if (fs::exists(path)) left[after.what] = StateOf(path, ReadOrder::ContentsFirst);
  }

  const Outcome undo = Run({"--undo"});
  EXPECT_EQ(undo.status, 1);
  EXPECT_EQ(States({"tree/kept.txt"}), kept);
  for (const AfterRun& after : cases) {
    SCOPED_TRACE(after.what);
    EXPECT_NE(undo.err.find("tree/" + std::string(after.what) + ".txt: " + after.reason),
              std::string::npos)
        << undo.err;
    const fs::path path = Tree() / (std::string(after.what) + ".txt");
    if (left.contains(after.what)) {
      EXPECT_EQ(StateOf(path), left[after.what]);
    }
  }
  EXPECT_NE(undo.out.find(std::to_string(cases.size()) + " file(s) failed"), std::string::npos);
}

// The run writes a line per item into a pipe the test stops reading: it blocks long before the
// end, and is killed there. Whatever it got to is recorded and put back; the rest it never
// touched.
TEST_F(UndoCliTest, AKilledRunIsPutBackAsFarAsItGot) {
  constexpr int kFiles = 2000;
  std::vector<std::string> names;
  for (int file = 0; file < kFiles; ++file) {
    names.push_back("tree/file-" + std::to_string(file) + ".txt");
    WriteFile(dir_ / names.back());
    StampQuickly(dir_ / names.back());
  }
  const auto before = StatesBefore(names);

  testing::RunningRun run(dir_.path(), store_,
                          {"-v", "--modified", "2021-07-04 09:15:00", "--case", "upper", "tree"});
  ASSERT_TRUE(run.Started());
  // Lines of a few dozen items: those are written and recorded; the pipe holds far fewer than
  // all of them, so the run is still going.
  constexpr std::size_t kSeen = 4096;
  run.ReadUntil([](const std::string& out) { return out.size() >= kSeen; });
  run.Signal(SIGKILL);
  ASSERT_TRUE(WIFSIGNALED(run.Wait()));

  const Outcome listed = Run({"--list-runs"});
  EXPECT_NE(listed.out.find("(cut short)"), std::string::npos) << listed.out;
  int changed = 0;
  for (const std::string& name : names) {
    if (!fs::exists(dir_ / name)) ++changed;
  }
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, kFiles);

  const Outcome undo = Run({"--undo"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(States(names), before);
}

}  // namespace
}  // namespace stampwise
