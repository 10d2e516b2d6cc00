// A run whose snapshots are read ahead by many threads against one that reads each when it needs
// it: the same items, values, outcomes and counts, in the same order; also when the run writes
// only stamps, which the pool's threads then write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/process.h"
#include "engine/run_fixture.h"
#include "engine/stamp_text.h"
#include "model/choice_lists.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using testing::At;
using testing::U16;
namespace fs = std::filesystem;

constexpr int kFolders = 4;
constexpr int kFilesPerFolder = 100;
constexpr int kLinkEvery = 9;  // File_n with n % 9 == 4 has a second link, Twin_n
constexpr std::int64_t kBase = 1'400'000'000;
constexpr std::int64_t kHour = 3600;

std::string Numbered(const char* pattern, int n) {
  char name[32];
  std::snprintf(name, sizeof name, pattern, n);
  return name;
}

// Each processed item as the log has it, relative to root; of a folder not the modified stamp as
// read, which its files' renames made the time of the run.
class LogRecorder : public ProcessObserver {
 public:
  LogRecorder(const TLog& log, const TCurrent& current, const fs::path& root)
      : log_(log), current_(current), root_(U16(root)) {}
  void Log_Messages(std::uint32_t P_State) override {
    if (P_State != 1) return;
    lines.push_back(ToUtf8(Relative(log_.FullName) + u" " + Relative(log_.Old.NameCase) + u" " +
                           (current_.IsFile ? log_.Old.ModifiedDT : u"") + u" " +
                           Relative(log_.New.NameCase) + u" " + log_.New.ModifiedDT +
                           (log_.Success ? u"" : u" failed")));
  }
  // As the window's Cancel does, once that many items are logged.
  void HandlePendingEvents() override {
    if (run && lines.size() == cancel_after) run->Canceled = true;
  }

  std::vector<std::string> lines;
  TRun* run = nullptr;
  std::size_t cancel_after = 0;

 private:
  [[nodiscard]] std::u16string Relative(const std::u16string& path) const {
    return path.starts_with(root_) ? path.substr(root_.size()) : path;
  }

  const TLog& log_;
  const TCurrent& current_;
  std::u16string root_;
};

struct Outcome {
  std::vector<std::string> lines;
  std::vector<std::uint32_t> counts;
};

// Where two logs part: gtest shows only the first lines of a long one.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t line = 0; line < std::min(a.size(), b.size()); ++line) {
    if (a[line] != b[line]) {
      return "line " + std::to_string(line) + ":\n  " + a[line] + "\n  " + b[line];
    }
  }
  return a.size() == b.size() ? std::string()
                              : "one ends at line " + std::to_string(std::min(a.size(), b.size()));
}

class ReadAheadTest : public ::testing::Test {
 protected:
  ReadAheadTest() {
    SetStartTime(At("2025-12-09 12:00:00"));
    files_.DateTime = folders_.DateTime = true;
    files_.Modified.Toggle = true;
    files_.Modified.List = CodeOf(DateSource::Offset);
    files_.OffsetHour = 1;
    files_.NameList = CodeOf(NameCase::NameExtLower);
    folders_.NameList = CodeOf(NameCase::NameLower);
    folders_.Modified.Toggle = true;
    folders_.Modified.List = CodeOf(DateSource::NewestFile);
    folders_.SubDir = true;
  }

  // Upper-case names, hard links in one folder, stamps of their own; folders stamped last.
  fs::path MakeTree(const std::string& name) {
    fs::path root = dir_ / name;
    for (int f = 0; f < kFolders; ++f) {
      const fs::path folder = root / Numbered("FOLDER_%d", f);
      fs::create_directories(folder);
      for (int n = 0; n < kFilesPerFolder; ++n) {
        const fs::path file = folder / Numbered("File_%03d.TXT", n);
        testing::WriteFile(file);
        const auto stamp =
            testing::FileTimeOfUnix(kBase + std::int64_t{f} * 10'000 + std::int64_t{n} * 7);
        testing::SetStamps(file, stamp, stamp);
        if (n % kLinkEvery == 4) fs::create_hard_link(file, folder / Numbered("Twin_%03d.TXT", n));
      }
      const auto stamp = testing::FileTimeOfUnix(kBase - f);
      testing::SetStamps(folder, stamp, stamp);
    }
    return root;
  }

  // What is selected of a tree: its root, or items in it.
  using Selection = std::function<TStringList(const fs::path& root)>;
  static TStringList Root(const fs::path& root) { return {U16(root)}; }

  // cancel_after: the items logged before Cancel, if any.
  Outcome Run(const std::string& name, std::size_t threads,
              std::optional<std::size_t> cancel_after = std::nullopt,
              const Selection& select = Root) {
    const fs::path root = MakeTree(name);
    const TStringList items = select(root);
    TRun run;
    run.Simulate = false;
    TCurrent current;
    TLog log;
    RandomSource random{1};
    LogRecorder recorder(log, current, root);
    if (cancel_after) {
      recorder.run = &run;
      recorder.cancel_after = *cancel_after;
    }
    TProcess process({items, files_, folders_, current, run, log, false, random, recorder, nullptr,
                      threads, true});
    process.Execute();
    return {
        recorder.lines,
        {run.FISuccess, run.FIFailed, run.FIExclude, run.FOSuccess, run.FOFailed, run.FOExclude}};
  }

  testing::ScopedTimeZone zone_{"UTC"};
  stampwise::testing::TempDir dir_;
  TFile files_;
  TFolder folders_;
};

TEST_F(ReadAheadTest, ManyThreadsLogAndCountWhatOneDoes) {
  struct Case {
    const char* what;
    std::int32_t file_names;
    const char* twin;  // where the second link of File_004 ends up
  };
  const Case cases[] = {
      {"renamed", CodeOf(NameCase::NameExtLower), "twin_004.txt"},
      {"stamps only", 0, "Twin_004.TXT"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    files_.NameList = each.file_names;
    const std::string name = each.what;
    const Outcome one = Run(name + " one", 1);
    const Outcome many = Run(name + " many", 16);
    EXPECT_EQ(many.lines, one.lines) << FirstDifference(many.lines, one.lines);
    EXPECT_EQ(many.counts, one.counts);
    const std::uint32_t twins = kFolders * ((kFilesPerFolder - 4 + kLinkEvery - 1) / kLinkEvery);
    const std::uint32_t files = kFolders * kFilesPerFolder + twins;
    EXPECT_EQ(one.counts, (std::vector<std::uint32_t>{files, 0, 0, kFolders + 1, 0, 0}));
    // The second link of a file is read after the first one's write: both hours show.
    const auto twin = testing::Entry(dir_ / (name + " many") / "folder_0" / each.twin);
    EXPECT_EQ(twin.modified, testing::FileTimeOfUnix(kBase + 4 * 7LL + 2 * kHour));
  }
}

// Items selected one by one are read ahead too: the same file named twice, both links of a
// file, a name that an earlier item's rename brings into being, a folder amid the files.
TEST_F(ReadAheadTest, SelectedItemsAreLoggedAndCountedAsOneThreadDoes) {
  const Selection select = [](const fs::path& root) {
    TStringList items;
    const fs::path first = root / "FOLDER_0";
    for (int n = 0; n < kFilesPerFolder; ++n) {
      items.push_back(U16(first / Numbered("File_%03d.TXT", n)));
      if (n % kLinkEvery == 4) items.push_back(U16(first / Numbered("Twin_%03d.TXT", n)));
    }
    items.push_back(U16(first / "File_004.TXT"));
    items.push_back(U16(first / "file_010.txt"));
    items.push_back(U16(root / "FOLDER_1"));
    items.push_back(U16(root / "FOLDER_2" / "File_001.TXT"));
    return items;
  };
  const Outcome one = Run("one", 1, std::nullopt, select);
  const Outcome many = Run("many", 16, std::nullopt, select);
  EXPECT_EQ(many.lines, one.lines) << FirstDifference(many.lines, one.lines);
  EXPECT_EQ(many.counts, one.counts);
  // Renamed by its first turn, File_004.TXT is gone by its second where case counts;
  // file_010.txt is there by then.
  const std::uint32_t twins = (kFilesPerFolder - 4 + kLinkEvery - 1) / kLinkEvery;
  const std::uint32_t again = fs::exists(dir_ / "one" / "FOLDER_0" / "File_004.TXT") ? 1 : 0;
  const std::uint32_t files = 2 * (kFilesPerFolder + twins) + 2 + again;
  EXPECT_EQ(one.counts, (std::vector<std::uint32_t>{files, 0, 0, 1, 0, 0}));
  const auto renamed_twice = testing::Entry(dir_ / "many" / "FOLDER_0" / "file_010.txt");
  EXPECT_EQ(renamed_twice.modified, testing::FileTimeOfUnix(kBase + 10 * 7LL + 2 * kHour));
}

// Cancelled within a claim of the threads' reads, in the first folder and in a later one: the
// same items done, the rest left, with one thread and with many.
TEST_F(ReadAheadTest, CancelInsideAClaimStopsWhereOneThreadStops) {
  for (const std::size_t cancel_after : {37, kFilesPerFolder + 150}) {
    SCOPED_TRACE(cancel_after);
    const std::string name = std::to_string(cancel_after);
    const Outcome one = Run("one_" + name, 1, cancel_after);
    const Outcome many = Run("many_" + name, 16, cancel_after);
    EXPECT_EQ(many.lines, one.lines) << FirstDifference(many.lines, one.lines);
    EXPECT_EQ(many.counts, one.counts);
    // After Cancel: the file in hand, then its folder and the root.
    EXPECT_EQ(one.lines.size(), cancel_after + 3);
  }
}

}  // namespace
}  // namespace stampwise
