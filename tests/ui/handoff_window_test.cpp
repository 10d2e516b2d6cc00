// The window's side of the start-up: the creation step and its two ways to end.
#include "main_window_fixture.h"
#include "shell/startup.h"

namespace stampwise::ui::testing {
namespace {

// Runs the window's creation step on a StartupSequence built from a parameter list and checks how
// it ended. The base SetUp builds root_ and window_, then this class points XDG_RUNTIME_DIR into
// dir_ before a test creates its sequence. With a selection the step returns true and leaves the
// window filled but not shown; with no parameters it returns false after one message, and closing
// must then leave the settings store as it was.
class HandoffWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The hand-off's private folder lives in the test's own folder.
    std::filesystem::create_directories(dir_ / "runtime");
    // Replaces the mode bits, so the folder ends up as 0700 whatever the umask left.
    std::filesystem::permissions(dir_ / "runtime", std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    MainWindowTest::TearDown();
  }
};

TEST_F(HandoffWindowTest, SingleParameterFillsTheWindowWhileItIsCreated) {
  StartupSequence startup(*root_, {BuildSelectionText(0, u"", {MakeFile("a.txt")})});
  EXPECT_TRUE(window_->RunCreationStep(startup));
  EXPECT_TRUE(window_->IsFilled());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(Pages("MN_Selector").isPageVisible(&Page("MN_TSFolder")));
  EXPECT_EQ(Pages("MN_Selector").activePage(), &Page("MN_TSFile"));
}

TEST_F(HandoffWindowTest, SelectionWithAFolderOpensOnTheFolderTab) {
  StartupSequence startup(*root_, {BuildSelectionText(0, u"", {MakeFolder("d")})});
  EXPECT_TRUE(window_->RunCreationStep(startup));
  EXPECT_TRUE(Pages("MN_Selector").isPageVisible(&Page("MN_TSFile")));
  EXPECT_EQ(Pages("MN_Selector").activePage(), &Page("MN_TSFolder"));
}

TEST_F(HandoffWindowTest, VanishedEventEndsWithoutStoringSettings) {
  StartupSequence startup(*root_, {});
  EXPECT_FALSE(window_->RunCreationStep(startup));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_.front(), QStringLiteral("No data received from Windows Explorer"));
  EXPECT_FALSE(window_->IsFilled());
  // A missing store counts as 0 bytes, so the comparison after close() also works when no file was
  // written.
  const auto written =
      std::filesystem::exists(registry_file_) ? std::filesystem::file_size(registry_file_) : 0;
  window_->close();
  EXPECT_EQ(
      std::filesystem::exists(registry_file_) ? std::filesystem::file_size(registry_file_) : 0,
      written);
}

}  // namespace
}  // namespace stampwise::ui::testing
