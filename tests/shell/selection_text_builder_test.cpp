/*
 * Tests how a verb and a list of paths are written as one selection text, and how AbsolutePath
 * prepares a path. One test passes a built text to TShell::Analyse and expects the same verb,
 * picked path and items back, which ties the writer to the reader.
 */
#include "shell/selection_text_builder.h"

#include <gtest/gtest.h>

#include "engine/current.h"
#include "shell/shell.h"

namespace stampwise {
namespace {

// The picked path is written only for verb 1, where "/b" appears both in front and in the list.
// With verb 2 "/ignored" is dropped.
TEST(SelectionText, ClosesEveryPathWithABar) {
  EXPECT_EQ(BuildSelectionText(0, u"", {u"/a", u"/b c"}), u"0 /a|/b c|");
  EXPECT_EQ(BuildSelectionText(1, u"/b", {u"/a", u"/b"}), u"1 /b|/a|/b|");
  EXPECT_EQ(BuildSelectionText(2, u"/ignored", {u"/a"}), u"2 /a|");
}

TEST(SelectionText, RefusesWhatCannotBeHandedOver) {
  EXPECT_THROW(BuildSelectionText(0, u"", {u"/a", u"/x|y"}), SelectionError);
  EXPECT_THROW(BuildSelectionText(1, u"/x|y", {u"/a"}), SelectionError);
  EXPECT_THROW(BuildSelectionText(0, u"", {u""}), SelectionError);
  EXPECT_THROW(BuildSelectionText(3, u"", {u"/a"}), SelectionError);
  try {
    BuildSelectionText(0, u"", {u"/ok", u"/bad|name"});
    // Reached only if nothing was thrown; otherwise the message must name the path that was
    // refused.
    FAIL();
  } catch (const SelectionError& error) {
    EXPECT_NE(std::string(error.what()).find("/bad|name"), std::string::npos) << error.what();
  }
}

TEST(SelectionText, AnalysesBackIntoTheSamePaths) {
  // Covers a blank within a path, letters outside ASCII and the bare root.
  const std::vector<std::u16string> paths{u"/no/such/a b", u"/no/such/\u00e9t\u00e9", u"/"};
  TShell shell;
  shell.WMCopyData = BuildSelectionText(1, paths[1], paths);
  TCurrent scratch;
  shell.Analyse(scratch);
  EXPECT_EQ(shell.Items(), paths);
  EXPECT_EQ(shell.Picked(), paths[1]);
  EXPECT_EQ(shell.Verb(), 1);
}

struct AbsoluteCase {
  std::u16string path;
  std::u16string expected;
};

class AbsolutePaths : public ::testing::TestWithParam<AbsoluteCase> {};

TEST_P(AbsolutePaths, AreJoinedAndTidied) {
  EXPECT_EQ(AbsolutePath(GetParam().path, u"/home/u"), GetParam().expected);
}

// Single dots and doubled or trailing slashes go, but ".." stays, since removing it by text alone
// can lead elsewhere when a directory is a symbolic link. The root keeps its only slash.
INSTANTIATE_TEST_SUITE_P(Cases, AbsolutePaths,
                         ::testing::Values(AbsoluteCase{u"a.txt", u"/home/u/a.txt"},
                                           AbsoluteCase{u"./d/./e/", u"/home/u/d/e"},
                                           AbsoluteCase{u"/x//y/", u"/x/y"},
                                           AbsoluteCase{u"../up", u"/home/u/../up"},
                                           AbsoluteCase{u"/", u"/"},
                                           AbsoluteCase{u".", u"/home/u"}));

}  // namespace
}  // namespace stampwise
