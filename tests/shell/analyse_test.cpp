/*
 * Drives the analysis of a selection text against real files and folders in a temporary folder. A
 * text is one digit for the verb, one separator character, then paths that each end in a bar; with
 * verb 1 the picked path comes before the items. A test builds such a text, the fixture puts it in
 * WMCopyData and calls Analyse with a scratch TCurrent, and the results are read back from the
 * shell. Texts that cannot be read must throw and leave the shell at its defaults.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/current.h"
#include "platform/text.h"
#include "shell/shell.h"
#include "support/ntfs_volume.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;

// These stand in for a root path as long as no folder, or no file, has been counted.
const std::u16string kFolderHint = u"Configure options to be applied on folders";
const std::u16string kFileHint = u"Configure options to be applied on files";

class Analyse : public ::testing::Test {
 protected:
  std::u16string File(const std::string& name, std::size_t size = 0) {
    // The stream is a temporary, so the file is closed and has its full size before the path is
    // handed out.
    std::ofstream(dir_ / name) << std::string(size, 'x');
    return Path(name);
  }
  std::u16string Folder(const std::string& name) {
    fs::create_directory(dir_ / name);
    return Path(name);
  }
  std::u16string Path(const std::string& name) {
    return platform::PathFromNative((dir_ / name).string());
  }

  // Texts given here need their closing bars already, as nothing is added to them.
  TShell& Run(const std::u16string& text) {
    shell_.WMCopyData = text;
    shell_.Analyse(scratch_);
    return shell_;
  }

  testing::TempDir dir_;
  TShell shell_;
  TCurrent scratch_;
};

TEST_F(Analyse, BeforeAnyTextHoldsTheDefaults) {
  EXPECT_EQ(shell_.Verb(), -1);
  EXPECT_EQ(shell_.FolderRoot(), kFolderHint);
  EXPECT_EQ(shell_.FileRoot(), kFileHint);
  EXPECT_EQ(shell_.FileNum(), 0);
  EXPECT_EQ(shell_.FolderNum(), 0);
}

TEST_F(Analyse, CountsFilesAndKeepsTheLastAsRoot) {
  const auto a = File("a.txt", 3);
  const auto b = File("b.txt", 4);
  // The sizes 3 and 4 must add up to 7, and b comes last, so it becomes the file root.
  Run(u"0 " + a + u"|" + b + u"|");
  EXPECT_EQ(shell_.Items(), (TStringList{a, b}));
  EXPECT_EQ(shell_.FileNum(), 2);
  EXPECT_EQ(shell_.FolderNum(), 0);
  EXPECT_EQ(shell_.FileRoot(), b);
  EXPECT_EQ(shell_.FolderRoot(), kFolderHint);
  EXPECT_EQ(shell_.TotalSize(), 7u);
  EXPECT_FALSE(shell_.IsDrive());
}

TEST_F(Analyse, VerbOneReadsThePickedItemAndAggregatesNothing) {
  const auto a = File("a.txt");
  const auto b = File("b.txt");
  // The first a is the picked path and does not count as an item; the second a and b are the
  // items.
  Run(u"1 " + a + u"|" + a + u"|" + b + u"|");
  EXPECT_EQ(shell_.Verb(), 1);
  EXPECT_EQ(shell_.Picked(), a);
  EXPECT_EQ(shell_.Items(), (TStringList{a, b}));
  // The boxes stay grayed when nothing was aggregated, although two writable files were read.
  EXPECT_EQ(shell_.FileAttr().readonly, cbGrayed);
  EXPECT_EQ(shell_.FileAttr().Hidden, cbGrayed);
}

TEST_F(Analyse, IgnoresTextAfterTheLastBar) {
  const auto a = File("a.txt");
  const auto b = File("b.txt");
  Run(u"0 " + a + u"|" + b);
  EXPECT_EQ(shell_.Items(), TStringList{a});
  EXPECT_EQ(shell_.FileNum(), 1);
}

TEST_F(Analyse, SkipsTheSeparatorWhateverItIsAndEmptyItems) {
  const auto a = File("a.txt");
  const auto b = File("b.txt");
  // The bar right after the digit is the separator and not an empty item. The double bar further
  // on does enclose an empty item, which is passed over without being counted.
  Run(u"0|" + a + u"||" + b + u"|");
  EXPECT_EQ(shell_.Items(), (TStringList{a, b}));
  EXPECT_EQ(shell_.FileNum(), 2);
  EXPECT_EQ(shell_.FolderNum(), 0);
}

TEST_F(Analyse, AggregatesTheAttributesOfFilesAndFoldersApart) {
  // Both hidden (dot names), one read-only, none archived.
  const auto a = File(".a");
  const auto b = File(".b");
  // Without the owner's write permission .a reads as read-only and .b does not, so the two
  // disagree and the box must turn gray. Both are hidden, which gives checked.
  fs::permissions(dir_ / ".a", fs::perms::owner_write, fs::perm_options::remove);
  const auto folder = Folder("plain");
  // The folder stands between the two files, so mixing the two sets would turn the hidden box of
  // the files gray.
  Run(u"0 " + a + u"|" + folder + u"|" + b + u"|");
  EXPECT_EQ(shell_.FileAttr().readonly, cbGrayed);
  EXPECT_EQ(shell_.FileAttr().Hidden, cbChecked);
  EXPECT_EQ(shell_.FileAttr().Archive, cbUnchecked);
  EXPECT_EQ(shell_.FolderAttr().Hidden, cbUnchecked);
  EXPECT_EQ(shell_.FolderAttr().readonly, cbUnchecked);
  EXPECT_EQ(shell_.FolderNum(), 1);
  EXPECT_EQ(shell_.FolderRoot(), folder);
}

TEST_F(Analyse, CountsMissingItemsAsFoldersWithNoAttributes) {
  const auto missing = Path("gone");
  Run(u"0 " + missing + u"|");
  EXPECT_EQ(shell_.FolderNum(), 1);
  EXPECT_EQ(shell_.FileNum(), 0);
  EXPECT_EQ(shell_.FolderRoot(), missing);
  // Unchecked and not grayed: the missing item still takes part in the aggregation, as a folder
  // with no attribute set.
  EXPECT_EQ(shell_.FolderAttr().readonly, cbUnchecked);
  EXPECT_EQ(shell_.FolderAttr().Hidden, cbUnchecked);
  EXPECT_EQ(shell_.FolderAttr().index, cbUnchecked);
}

TEST_F(Analyse, TakesADriveRootAsAFolderWithoutReadingIt) {
  Run(u"0 /|");
  EXPECT_EQ(shell_.FolderNum(), 1);
  EXPECT_EQ(shell_.FolderRoot(), u"/");
  EXPECT_TRUE(shell_.IsDrive());
  // Grayed shows that the root added no attributes, unlike a missing path, which leaves the boxes
  // unchecked.
  EXPECT_EQ(shell_.FolderAttr().Hidden, cbGrayed);
  EXPECT_EQ(shell_.TotalSize(), 0u);
}

TEST_F(Analyse, IsDriveTellsOfTheLastItemOnly) {
  const auto a = File("a.txt");
  // The root is still counted as a folder, but the file after it clears the drive mark.
  Run(u"0 /|" + a + u"|");
  EXPECT_FALSE(shell_.IsDrive());
  EXPECT_EQ(shell_.FolderNum(), 1);
}

TEST_F(Analyse, FoldersAddNothingToTheSize) {
  const auto folder = Folder("full");
  // The 100 bytes inside the folder must not show up in the total, which stays at the 5 bytes of
  // the file.
  std::ofstream(dir_ / "full" / "inside") << std::string(100, 'x');
  const auto a = File("a", 5);
  Run(u"0 " + folder + u"|" + a + u"|");
  EXPECT_EQ(shell_.TotalSize(), 5u);
}

TEST_F(Analyse, SizesWrapAtThirtyTwoBits) {
  constexpr std::uintmax_t kThreeGiB = 3ull << 30;
  const auto a = File("a");
  const auto b = File("b");
  fs::resize_file(dir_ / "a", kThreeGiB);  // sparse: no disk space used
  fs::resize_file(dir_ / "b", kThreeGiB);
  Run(u"0 " + a + u"|" + b + u"|");
  // Twice 3 GiB is 6442450944; less 4294967296 this leaves 2147483648, so the total reads as 2
  // GiB.
  EXPECT_EQ(shell_.TotalSize(), static_cast<std::uint32_t>(2 * kThreeGiB));
}

TEST_F(Analyse, OtherDigitsPassWithoutAggregation) {
  const auto a = File("a");
  // The digit is kept as the verb and the file is counted, but its attributes are not gathered.
  Run(u"7 " + a + u"|");
  EXPECT_EQ(shell_.Verb(), 7);
  EXPECT_EQ(shell_.FileNum(), 1);
  EXPECT_EQ(shell_.FileAttr().readonly, cbGrayed);
}

TEST_F(Analyse, LeavesTheLastSnapshotInTheScratchObject) {
  const auto a = File("a", 2);
  const auto b = File("b", 9);
  Run(u"0 " + a + u"|" + b + u"|");
  // The caller's object is filled again for each item, so after the run it describes b and no
  // longer a.
  EXPECT_EQ(scratch_.FullName, b);
  EXPECT_EQ(scratch_.Size, 9u);
}

TEST_F(Analyse, OneItemOnNtfsMakesTheSelectionNtfsWhereverItStands) {
  std::string why;
  if (!testing::NtfsVolume::Available(why)) GTEST_SKIP() << why;
  const testing::NtfsVolume volume;
  std::ofstream(volume / "n.txt") << "n";
  const auto ntfs = platform::PathFromNative((volume / "n.txt").string());
  const auto a = File("a");
  const auto b = File("b");
  // The first text has no NTFS item and is the control; the others put it first, in the middle and
  // last, so neither a later item nor an earlier one may decide alone.
  const std::vector<std::pair<std::u16string, bool>> texts{
      {u"0 " + a + u"|" + b + u"|", false},
      {u"0 " + ntfs + u"|" + a + u"|" + b + u"|", true},
      {u"0 " + a + u"|" + ntfs + u"|" + b + u"|", true},
      {u"0 " + a + u"|" + b + u"|" + ntfs + u"|", true},
  };
  for (const auto& [text, expected] : texts) {
    // A new shell for each text keeps the NTFS mark of one from reaching the next.
    TShell shell;
    TCurrent scratch;
    shell.WMCopyData = text;
    shell.Analyse(scratch);
    EXPECT_EQ(shell.IsNTFS(), expected) << ToUtf8(text);
    // Three files are counted with the NTFS item and two without it.
    EXPECT_EQ(shell.FileNum(), 3 - (expected ? 0 : 1));
  }
}

class AnalyseRefuses : public ::testing::TestWithParam<std::u16string> {};

TEST_P(AnalyseRefuses, ATextItCannotRead) {
  TShell shell;
  TCurrent scratch;
  shell.WMCopyData = GetParam();
  EXPECT_THROW(shell.Analyse(scratch), SelectionError);
  // A refused text must leave nothing half read, neither a verb nor items nor counts.
  EXPECT_EQ(shell.Verb(), -1);
  EXPECT_TRUE(shell.Items().empty());
  EXPECT_EQ(shell.FileNum(), 0);
  EXPECT_EQ(shell.FolderNum(), 0);
  EXPECT_TRUE(shell.Picked().empty());
}

// The full-width zero U+FF10 is a digit in Unicode but not one of the ASCII digits a verb is
// written with. A leading blank is refused too, as the digit has to be the very first character.
INSTANTIATE_TEST_SUITE_P(Texts, AnalyseRefuses,
                         ::testing::Values(u"", u"x /a|", u" 0/a|", u"\uff10 /a|",
                                           // verb 1: the picked path must be there and closed
                                           u"1 /a", u"1 |/a|", u"1"));

}  // namespace
}  // namespace stampwise
