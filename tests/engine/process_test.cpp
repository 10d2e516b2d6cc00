/*
 * Runs TProcess over small trees in a temporary folder and checks the order of the walk, the
 * counters and reported states, and what happens when entries change while the run is under way. A
 * test fills the settings held by the fixture, builds its tree and calls Run, which hands the
 * selection and those settings to a new TProcess. The process reports back through Recorder, which
 * reads the shared log at each report and calls the test's hooks. The hooks cancel the run, or
 * remove and swap entries between two steps. Runs are simulated unless a test switches that off
 * first.
 */
#include "engine/process.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/run_fixture.h"
#include "engine/stamp_text.h"
#include "engine/wildcard.h"
#include "model/constants.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::At;
using testing::U16;

// Records what the run reports: each processed item relative to the test folder, "!" marking a
// failure, and the states in order.
class Recorder : public ProcessObserver {
 public:
  Recorder(const TLog& log, const std::filesystem::path& root) : log_(log), root_(U16(root)) {}
  void Log_Messages(std::uint32_t P_State) override {
    states.push_back(P_State);
    if (P_State != 1) return;
    std::u16string name = log_.FullName.substr(root_.size() + 1);
    for (char16_t& c : name) {
      // Brings the platform's delimiters to one form, so the same expected names hold everywhere.
      if (platform::IsPathDelimiter(c)) c = u'/';
    }
    if (!log_.Success) name += u"!";
    items.push_back(ToUtf8(name));
    // Called after the item is added, so that a hook can look at items.back().
    if (on_item) on_item();
  }
  void HandlePendingEvents() override {
    if (on_events) on_events();
  }

  std::vector<std::uint32_t> states;
  std::vector<std::string> items;
  std::function<void()> on_item;
  std::function<void()> on_events;

 private:
  const TLog& log_;
  std::u16string root_;
};

class ProcessTest : public ::testing::Test {
 protected:
  ProcessTest() {
    SetStartTime(At("2025-12-09 12:00:00"));
    // Any file setting makes the walk look at files; this one changes nothing.
    files_.readonly = cbUnchecked;
    folders_.SubDir = true;
    // Tests that need real writes clear this before they call Run.
    run_.Simulate = true;
  }

  // The recorder is not cleared here: items and states pile up over several runs, so a test that
  // compares them after each run has to clear them itself.
  void Run(const std::vector<std::filesystem::path>& selection) {
    items_.clear();
    for (const auto& path : selection) items_.push_back(U16(path));
    TProcess process({items_, files_, folders_, current_, run_, log_, false, random_, recorder_});
    process.Execute();
  }

  std::filesystem::path Make(const std::string& relative, bool folder = false) {
    auto path = dir_ / relative;
    if (folder) {
      std::filesystem::create_directories(path);
    } else {
      std::filesystem::create_directories(path.parent_path());
      testing::WriteFile(path);
    }
    return path;
  }

  // One file per folder, so the directory order cannot change the expected order.
  // False where directory links cannot be made.
  bool MakeTreeWithLink() {
    Make("root/a.txt");
    Make("root/sub/b.txt");
    Make("root/sub/deep/c.txt");
    return testing::MakeDirectoryLink(dir_ / "root" / "sub", dir_ / "root" / "link");
  }

  testing::ScopedTimeZone zone_{"UTC"};
  stampwise::testing::TempDir dir_;
  TStringList items_;
  TFile files_;
  TFolder folders_;
  TCurrent current_;
  TRun run_;
  TLog log_;
  RandomSource random_{1};
  // Has to stay below dir_, whose path is read while this member is being built.
  Recorder recorder_{log_, dir_.path()};
};

// The link is reported after a.txt although it leads to a folder, and deep/c.txt does not appear a
// second time below it. Without SubDir neither sub nor the link is visited.
TEST_F(ProcessTest, WalkOrderPutsContentsFirstAndLinksAfterTheParentsFiles) {
  if (!MakeTreeWithLink()) GTEST_SKIP() << "no directory links here";
  const struct {
    bool sub_dir;
    std::vector<std::string> expected;
  } cases[] = {
      {true,
       {"root/sub/deep/c.txt", "root/sub/deep", "root/sub/b.txt", "root/sub", "root/a.txt",
        "root/link", "root"}},
      {false, {"root/a.txt", "root"}},
  };
  for (const auto& c : cases) {
    folders_.SubDir = c.sub_dir;
    recorder_.items.clear();
    Run({dir_ / "root"});
    EXPECT_EQ(recorder_.items, c.expected) << "SubDir " << c.sub_dir;
  }
}

// Selected directly, the link is entered, unlike one met during a walk, and its contents are
// reported under the link's own path.
TEST_F(ProcessTest, SelectedLinkIsWalkedLikeAFolder) {
  if (!MakeTreeWithLink()) GTEST_SKIP() << "no directory links here";
  Run({dir_ / "root/link"});
  EXPECT_EQ(recorder_.items, (std::vector<std::string>{"root/link/deep/c.txt", "root/link/deep",
                                                       "root/link/b.txt", "root/link"}));
}

TEST_F(ProcessTest, StatesFrameTheItemsAndCountersAddUp) {
  Make("root/a.txt");
  Make("root/b.log");
  Make("root/sub/c.txt");
  Make("single.txt");
  files_.Filter.name = true;
  // With this set, the names that match the list are the ones left out: b.log is excluded and the
  // .txt files pass.
  files_.Filter.NameInclude = true;
  files_.Filter.NameList = {u"*.log"};
  Run({dir_ / "root", dir_ / "single.txt", dir_ / "missing"});
  EXPECT_EQ(recorder_.states.front(), 0u);
  EXPECT_EQ(recorder_.states.back(), 2u);
  // Each state 1 adds one item, so the sum leaves room for just the opening 0 and the closing 2.
  EXPECT_EQ(recorder_.states.size(), 2 + recorder_.items.size());
  EXPECT_EQ(run_.FISuccess, 3u);  // a.txt, sub/c.txt, single.txt
  EXPECT_EQ(run_.FIExclude, 1u);  // b.log
  EXPECT_EQ(run_.FIFailed, 0u);
  EXPECT_EQ(run_.FOSuccess, 2u);  // root/sub, root; the missing item is counted nowhere
  EXPECT_FALSE(run_.Processing);
}

TEST_F(ProcessTest, OnlyFolderSettingsLeaveFilesUncounted) {
  Make("root/a.txt");
  Make("root/sub/b.txt");
  // Takes back the fixture's file choice, so that no file setting remains.
  files_.readonly = cbGrayed;
  Run({dir_ / "root"});
  EXPECT_FALSE(run_.DoFileScan());
  EXPECT_EQ(recorder_.items, (std::vector<std::string>{"root/sub", "root"}));
  EXPECT_EQ(run_.FISuccess + run_.FIExclude + run_.FIFailed, 0u);
}

TEST_F(ProcessTest, CancelFinishesTheFolderInHandAndVisitsNothingElse) {
  Make("root/sub/deep.txt");
  Make("root/top.txt");
  Make("other.txt");
  if (!testing::MakeDirectoryLink(dir_ / "root" / "sub", dir_ / "root" / "link")) {
    GTEST_SKIP() << "no directory links here";
  }
  // Cancels at the first item, root/sub/deep.txt. After that top.txt and other.txt are no longer
  // visited, but the folders already entered are finished.
  recorder_.on_item = [this] { run_.Canceled = true; };
  Run({dir_ / "root", dir_ / "other.txt"});
  // The enclosing folders still process their collected links and themselves.
  EXPECT_EQ(recorder_.items,
            (std::vector<std::string>{"root/sub/deep.txt", "root/sub", "root/link", "root"}));
  EXPECT_TRUE(run_.Canceled);
  // A canceled run still ends with the final state.
  EXPECT_EQ(recorder_.states.back(), 2u);
}

TEST_F(ProcessTest, EntryThatVanishesBeforeItsWriteCountsAsAFailedFile) {
  const auto gone = Make("root/gone.txt");
  run_.Simulate = false;
  files_.DateTime = true;
  // Runs after the folder was listed but before the file is written, so the walk already counts on
  // the entry. On later calls remove finds nothing and does no harm.
  recorder_.on_events = [&] { std::filesystem::remove(gone); };
  Run({dir_ / "root"});
  EXPECT_EQ(run_.FIFailed, 1u);
  EXPECT_EQ(recorder_.items, (std::vector<std::string>{"root/gone.txt!", "root"}));
}

// A folder swapped for a link while the run goes on is refused, not entered: what the link
// names, outside the selection, keeps its attributes, and the folder fails with the reason.
TEST_F(ProcessTest, FolderSwappedForALinkDuringTheRunIsNotEntered) {
  namespace fs = std::filesystem;
  // Two like folders are needed because the directory order is not fixed: whichever is done first,
  // the other is still ahead and can be swapped.
  Make("root/a/inside.txt");
  Make("root/b/inside.txt");
  const auto outside = Make("outside/kept.txt");
  run_.Simulate = false;
  files_.Hidden = cbChecked;
  files_.readonly = cbChecked;
  std::string later;
  std::error_code refusal;
  recorder_.on_item = [&] {
    // The log is overwritten by the next item, here root, so the reason has to be copied while the
    // failed folder is being reported.
    if (!later.empty() && recorder_.items.back() == "root/" + later + "!") refusal = log_.Failure;
    // Once the first sub-folder is done, the other one becomes a link to the outside folder;
    // the folder itself is kept elsewhere, so that the link cannot take its inode number.
    const std::string& done = recorder_.items.back();
    // Swaps once only, and only when a whole sub-folder is done. If root/b comes first, later
    // becomes a.
    if (!later.empty() || (done != "root/a" && done != "root/b")) return;
    later = done == "root/a" ? "b" : "a";
    fs::rename(dir_ / "root" / later, dir_ / ("before-" + later));
    // The dash records that no link could be made: it stops further attempts and makes the test
    // skip.
    if (!testing::MakeDirectoryLink(dir_ / "outside", dir_ / "root" / later)) later = "-";
  };
  Run({dir_ / "root"});
  if (later.empty() || later == "-") GTEST_SKIP() << "no directory links here";
  const std::string first = later == "b" ? "a" : "b";
  EXPECT_EQ(testing::Entry(outside).attributes & (platform::kAttrHidden | platform::kAttrReadOnly),
            0u);
  EXPECT_EQ(run_.FOFailed, 1u);
  EXPECT_EQ(refusal, platform::FileError::ItemReplaced) << refusal.message();
  // No inside.txt of the swapped folder is listed, which shows that the walk did not go through
  // the link.
  EXPECT_EQ(recorder_.items,
            (std::vector<std::string>{"root/" + first + "/inside.txt", "root/" + first,
                                      "root/" + later + "!", "root"}));
}

// The attribute write checks that the entry is still the file it read: one swapped for a link
// between the two is refused, and the link's target stays as it was.
TEST_F(ProcessTest, FileSwappedForALinkBeforeItsWriteIsRefused) {
  namespace fs = std::filesystem;
  const auto file = Make("root/a.txt");
  const auto outside = Make("outside/kept.txt");
  run_.Simulate = false;
  files_.readonly = cbChecked;
  bool swapped = false;
  recorder_.on_events = [&] {
    // Later events must leave the link alone, or it would be moved away in its turn.
    if (swapped) return;
    // The snapshot is read: the next thing is the write.
    fs::rename(file, dir_ / "a-before.txt");
    std::error_code error;
    fs::create_symlink(outside, file, error);
    swapped = !error;
  };
  Run({file});
  if (!swapped) GTEST_SKIP() << "no links here";
  EXPECT_EQ(run_.FIFailed, 1u);
  // The file is the only item selected, so the log still holds its failure after the run.
  EXPECT_EQ(log_.Failure, platform::FileError::ItemReplaced);
  EXPECT_EQ(testing::Entry(outside).attributes & platform::kAttrReadOnly, 0u);
}

TEST_F(ProcessTest, UnreadableFolderIsTreatedAsEmpty) {
  Make("root/closed/inside.txt");
  namespace fs = std::filesystem;
  fs::permissions(dir_ / "root/closed", fs::perms::none);
  const auto walk = [&] {
    Run({dir_ / "root"});
    return recorder_.items == std::vector<std::string>{"root/closed", "root"};
  };
  if (!fs::exists(dir_ / "root/closed/inside.txt")) {
    EXPECT_TRUE(walk());
    return;
  }
#ifdef _WIN32
  GTEST_SKIP() << "permissions do not bind this user";
#else
  // Root reads every folder: the walk runs in a child as the user "nobody".
  if (::geteuid() != 0) GTEST_SKIP() << "permissions do not bind this user";
  // The other user has to pass through the temporary folder to reach the tree; the bits are added
  // to those already there.
  fs::permissions(dir_.path(), fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  // The change of user is final for a process, so it is made in a child and the tests that follow
  // keep their rights.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, because once the user is changed the process may no longer change its
    // group.
    const bool walked =
        ::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0 && walk();
    ::_exit(walked ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child fills its own copy of the recorder, so the exit code is all that reaches the parent:
  // 0 when the walk gave the expected items.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#endif
}

TEST_F(ProcessTest, FolderGoneBeforeItsWalkIsWalkedAsEmpty) {
  Make("root/sub/inside.txt");
  bool removed = false;
  recorder_.on_events = [&] {
    // remove_all returns how many entries it deleted, here 2 for the folder and its file, so the
    // flag is set only once something is really gone.
    if (!removed) removed = std::filesystem::remove_all(dir_ / "root" / "sub") > 0;
  };
  Run({dir_ / "root"});
  // Its own step still takes place, with the snapshot of an item that is not found.
  EXPECT_EQ(recorder_.items, (std::vector<std::string>{"root/sub", "root"}));
}

TEST_F(ProcessTest, SimulationWritesNothing) {
  const auto file = Make("root/a.txt");
  testing::SetStamps(file, testing::FileTimeOfUnix(1000000000),
                     testing::FileTimeOfUnix(1000000000));
  // Read after the stamps are set, so that it holds the state the run must leave alone.
  const auto before = testing::Entry(file);
  files_.DateTime = true;
  files_.Modified.DT = files_.Accessed.DT = At("2010-10-10 10:10:10");
  files_.readonly = cbChecked;
  Run({dir_ / "root"});
  EXPECT_EQ(run_.FISuccess, 1u);
  const auto after = testing::Entry(file);
  EXPECT_EQ(after.modified, before.modified);
  EXPECT_EQ(after.accessed, before.accessed);
  EXPECT_EQ(after.attributes, before.attributes);
  EXPECT_EQ(log_.New.ModifiedDT.empty(), false);
}

TEST_F(ProcessTest, RealRunRestampsFilesAndFolders) {
  const auto file = Make("root/a.txt");
  run_.Simulate = false;
  files_.DateTime = folders_.DateTime = true;
  files_.Modified.DT = files_.Accessed.DT = At("2010-10-10 10:10:10");
  folders_.Modified.DT = folders_.Accessed.DT = At("2011-11-11 11:11:11");
  files_.Created.Date = files_.Created.Time = false;
  folders_.Created.Date = folders_.Created.Time = false;
  Run({dir_ / "root"});
  EXPECT_EQ(run_.FISuccess, 1u);
  EXPECT_EQ(run_.FOSuccess, 1u);
  EXPECT_EQ(testing::Entry(file).modified, testing::FileTimeOfUnix(1286705410));
  // The folder's stamp would be lost if anything changed its entries after it was written.
  EXPECT_EQ(testing::Entry(dir_ / "root").modified, testing::FileTimeOfUnix(1321009871));
}

TEST_F(ProcessTest, FolderIsRedatedFromItsOwnFilesEvenWhenTheyAreExcluded) {
  const auto older = Make("root/older.log");
  const auto newer = Make("root/newer.log");
  Make("root/sub/newest.log");  // inside a sub-folder: not one of root's files
  testing::SetStamps(older, testing::FileTimeOfUnix(1000000000),
                     testing::FileTimeOfUnix(1000000000));
  testing::SetStamps(newer, testing::FileTimeOfUnix(1100000000),
                     testing::FileTimeOfUnix(1100000000));
  testing::SetStamps(dir_ / "root/sub/newest.log", testing::FileTimeOfUnix(1200000000),
                     testing::FileTimeOfUnix(1200000000));
  // Takes back the fixture's file choice: the files are looked at for their stamps and the filter,
  // not to be changed.
  files_.readonly = cbGrayed;
  files_.Filter.name = true;
  files_.Filter.NameList = {u"*.log"};
  run_.Simulate = false;
  folders_.DateTime = true;
  folders_.Modified.Toggle = true;
  const struct {
    std::int32_t list;
    std::int64_t expected;
  } cases[] = {{17, 1100000000}, {18, 1000000000}};
  for (const auto& c : cases) {
    folders_.Modified.List = c.list;
    Run({dir_ / "root"});
    // The three .log files are counted anew in each run, so the second case gives 3 again and not
    // 6.
    EXPECT_EQ(run_.FIExclude, 3u);
    EXPECT_EQ(testing::Entry(dir_ / "root").modified, testing::FileTimeOfUnix(c.expected))
        << c.list;
  }
}

TEST_F(ProcessTest, MalformedPatternEndsTheRunWithoutTheFinalState) {
  Make("root/a.txt");
  files_.Filter.name = true;
  // The bracket is never closed, which makes the pattern malformed.
  files_.Filter.NameList = {u"[abc"};
  EXPECT_THROW(Run({dir_ / "root"}), EInvalidPattern);
  EXPECT_EQ(recorder_.states, (std::vector<std::uint32_t>{0}));
  // The flag is cleared although the exception leaves Execute early.
  EXPECT_FALSE(run_.Processing);
}

}  // namespace
}  // namespace stampwise
