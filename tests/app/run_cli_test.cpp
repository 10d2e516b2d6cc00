// stampwise-run over plain trees: usage, stores, summary and reports.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;

using testing::Contents;
using testing::Outcome;
using testing::WriteFile;
using testing::WriteStore;

class RunCliTest : public testing::CliTest {};

// Every case must end with status 2, name its cause on the error stream and print nothing on
// standard output. That empty output shows that the run was refused before any processing began.
TEST_F(RunCliTest, BadUsageAndBadInputChangeNothing) {
  WriteFile(Tree() / "a.txt");
  fs::create_directory(Tree() / "sub");
  const auto before = fs::last_write_time(Tree() / "a.txt");
  const std::string tree = Tree().string();
  // Most cases add one wrong argument to an otherwise usable tree, so the message can be traced to
  // it. The report case puts the folder below a.txt, which is a regular file, so it cannot be
  // created.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{}, "nothing selected"},
      {{"--frobnicate", tree}, "unknown option"},
      {{"--set"}, "needs a value"},
      {{tree + "/a|b"}, "'|'"},
      {{tree + "/missing"}, "no such file or folder"},
      // Each path is looked for in its own folder, after one found in another.
      {{tree + "/a.txt", tree + "/missing"}, "no such file or folder"},
      {{tree + "/a.txt", tree + "/sub/a.txt"}, "no such file or folder"},
      {{"--selection", "x " + tree + "|"}, "command digit"},
      {{"--selection", "0 "}, "names no item"},
      {{"--selection", "0 " + tree + "|", tree}, "not both"},
      {{"--set", "File Settings\\NoSuchValue=1", tree}, "NoSuchValue"},
      {{"--set", "File Settings\\Hidden", tree}, "="},
      {{"--set", "File Settings\\ModifiedValue=yesterday", tree}, "ModifiedValue"},
      {{"--report", (Tree() / "a.txt/reports").string(), tree}, "report folder"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.message << "\n" << outcome.err;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
  }
  // Checked once after all the cases, so a change made by any of them would show. The store must
  // not come into being either.
  EXPECT_EQ(fs::last_write_time(Tree() / "a.txt"), before);
  EXPECT_FALSE(fs::exists(store_));
}

// One body is no registry text at all; the other is well formed but gives Hidden as two binary
// bytes, a type that setting does not accept. Both end with status 2, and the byte comparison
// shows that the store was neither repaired nor replaced.
TEST_F(RunCliTest, MalformedOrMistypedStoreIsRefusedAndLeftAsItIs) {
  WriteFile(Tree() / "a.txt");
  const struct {
    const char* body;
  } cases[] = {
      {"this is not a registry file\r\n"},
      {"[HKEY_CURRENT_USER\\Software\\Stampwise\\File Settings]\r\n\"Hidden\"=hex:01,02\r\n"},
  };
  for (const auto& c : cases) {
    WriteStore(store_, c.body);
    const std::string stored = Contents(store_);
    const Outcome outcome = Run({"--simulate", Tree().string()});
    EXPECT_EQ(outcome.status, 2) << c.body << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_EQ(Contents(store_), stored);
  }
}

TEST_F(RunCliTest, SimulationPrintsTheSummaryAndWritesNothing) {
  WriteFile(Tree() / "a.txt");
  fs::create_directory(Tree() / "sub");
  WriteFile(Tree() / "sub/b.txt");
  const auto before = fs::last_write_time(Tree() / "a.txt");
  // The tree is named by a relative path on purpose. The change lines repeat it as typed,
  // "tree/a.txt", while the list of selected items shows the full path.
  const Outcome outcome =
      Run({"--simulate", "--set", "Folder Settings\\SubDir=1", "--set", "File Settings\\Hidden=1",
           "--report", dir_.path().string(), "tree"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Each change first, as "rename -n" shows it; then the summary as the window shows it.
  const std::vector<std::string> expected{
      "Processing started:",
      "",
      "tree/sub/b.txt  hidden no \xe2\x86\x92 yes",
      "tree/a.txt  hidden no \xe2\x86\x92 yes",
      "",
      "Procesing summary:",
      "",
      "2 file(s) analysed",
      "0 file(s) excluded",
      "2 file(s) modified",
      "0 file(s) failed",
      "",
      "2 folder(s) analysed",
      "0 folder(s) excluded",
      "2 folder(s) modified",
      "0 folder(s) failed",
      "",
      "Selected files and folders",
      "",
      Tree().string(),
      "",
      "Processing ended:",
  };
  // The whole output is compared line by line, so the order counts as well: the file in the
  // sub-folder comes before the one beside it. The two folders in the totals are tree itself and
  // sub.
  EXPECT_EQ(Lines(outcome.out), expected);
  EXPECT_EQ(fs::last_write_time(Tree() / "a.txt"), before);
  // A simulation lists every item; the summary is the same text with CR LF.
  const std::string files = Contents(dir_ / "SW File Success - Report.txt");
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // report begins with the UTF-8 byte order mark and then the column headings.
  EXPECT_EQ(files.rfind("\xEF\xBB\xBFName - O\tFolder\t", 0), 0u) << files;
  EXPECT_NE(files.find("\r\nb.txt\t" + (Tree() / "sub").string() + "\t"), std::string::npos);
  EXPECT_NE(Contents(dir_ / "SW Summary - Report.txt").find("\r\n2 file(s) analysed\r\n"),
            std::string::npos);
  // A report is made only for outcomes that occurred: folders succeeded, no file failed.
  EXPECT_TRUE(fs::exists(dir_ / "SW Folder Success - Report.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "SW File Failure - Report.txt"));
}

// Neither "reports" nor "of today" exists beforehand, so both levels have to be made, and the
// second has a space in its name. SubDir is not set here; the one folder analysed is tree.
TEST_F(RunCliTest, ReportFolderIsCreatedWithItsParents) {
  WriteFile(Tree() / "a.txt");
  const fs::path reports = dir_ / "reports/of today";
  const Outcome outcome = Run({"--simulate", "--report", reports.string(), "tree"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(Contents(reports / "SW Summary - Report.txt").find("\r\n1 folder(s) analysed\r\n"),
            std::string::npos);
}

TEST_F(RunCliTest, RealRunSetsEnteredStamps) {
  WriteFile(Tree() / "a.txt");
  // The created and accessed rows are switched off, while the modified row is left at its default
  // and only given a value.
  const Outcome outcome = Run(
      {"--set", "File Settings\\DateTime=1", "--set",
       "File Settings\\ModifiedValue=2010-10-10 10:10:10", "--set", "File Settings\\CreatedDate=0",
       "--set", "File Settings\\CreatedTime=0", "--set", "File Settings\\AccessedDate=0", "--set",
       "File Settings\\AccessedTime=0", (Tree() / "a.txt").string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto stamp = fs::last_write_time(Tree() / "a.txt");
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(stamp).time_since_epoch());
  // This is 2010-10-10 10:10:10 UTC in Unix seconds, so the entered text is taken as UTC. The
  // store check after it shows that values given with --set serve one run and are not saved.
  EXPECT_EQ(seconds.count(), 1286705410);
  EXPECT_FALSE(fs::exists(store_));
}

TEST_F(RunCliTest, StoredSettingsRunAsTheyStandWhateverTheSelectedItemsHold) {
  // A folder's own attributes never replace the stored choices: "leave unchanged" stays so.
  fs::create_directory(Tree() / "sub");
  // Makes sub hidden for real, so that the next run meets a folder already carrying an attribute
  // that its own settings do not mention.
  ASSERT_EQ(Run({"--set", "Folder Settings\\Hidden=1", (Tree() / "sub").string()}).status, 0);
  const Outcome outcome =
      Run({"--set", "Folder Settings\\SubDir=1", "--set", "Folder Settings\\Archive=1", "tree"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // With no --set at all, this simulation only reports what sub holds. The H comes from the first
  // run and the A from the second, so setting Archive did not clear Hidden, and this run would
  // change neither.
  ASSERT_EQ(Run({"--simulate", "--report", "rep", (Tree() / "sub").string()}).status, 0);
  const std::string folders = Contents(dir_ / "rep/SW Folder Success - Report.txt");
  EXPECT_NE(folders.find("\r\nsub\t" + Tree().string() + "\t-\t-HA---\t"), std::string::npos)
      << folders;
}

// NameList=32 asks for upper case, and on a case-sensitive file system A.TXT is a separate file
// that already has the new name. The item fails with status 1, yet the summary is still printed,
// unlike with bad input.
TEST_F(RunCliTest, FailedItemGivesStatusOneAndAFailureLine) {
  WriteFile(Tree() / "a.txt");
  WriteFile(Tree() / "A.TXT");  // the rename to upper case never replaces it
  const Outcome outcome = Run({"--set", "File Settings\\NameList=32", (Tree() / "a.txt").string()});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_NE(outcome.out.find("\n" + (Tree() / "a.txt").string() + " failed\n"), std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("\n1 file(s) failed\n"), std::string::npos);
  // The file in the way keeps the contents WriteFile gives by default, so it was not overwritten.
  EXPECT_EQ(Contents(Tree() / "A.TXT"), "x");
}

// The store itself is readable, but its one name pattern opens a bracket that is never closed.
// Status 3 sets this apart from refused input, which gives 2, and from a failed item, which gives
// 1.
TEST_F(RunCliTest, MalformedPatternEndsTheRunWithStatusThree) {
  WriteFile(Tree() / "a.txt");
  WriteStore(store_,
             "[HKEY_CURRENT_USER\\Software\\Stampwise\\File Settings]\r\n"
             "\"!Name\"=dword:00000001\r\n\r\n"
             "[HKEY_CURRENT_USER\\Software\\Stampwise\\File Settings\\List]\r\n"
             "\"List0\"=\"[abc\"\r\n");
  const Outcome outcome = Run({"--set", "File Settings\\Hidden=1", "tree"});
  EXPECT_EQ(outcome.status, 3) << outcome.err;
  // The run stops before its end, so no totals may be printed that could pass for a finished run.
  EXPECT_EQ(outcome.out.find("Procesing summary:"), std::string::npos) << outcome.out;
}

// Help is a success, not a usage error: it needs no selected item, gives status 0 and goes to
// standard output, where each option must be named.
TEST_F(RunCliTest, HelpDescribesTheOptions) {
  const Outcome outcome = Run({"--help"});
  EXPECT_EQ(outcome.status, 0);
  for (const char* option : {"--selection", "--settings", "--set", "--simulate", "--report"}) {
    EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace stampwise
