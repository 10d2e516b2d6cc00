/*
 * Checks how InstallUserMenus sets up a user's Nautilus scripts and Thunar actions. The fixture
 * lays out an installed data folder and names the per-user places, all below one temporary folder;
 * the tests run the installer on them and read back links, text and permissions. They cover a
 * first install, a repeated one over a file with other actions, and a file that cannot be parsed.
 */
#include "app/shell/user_menus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace stampwise::shell_app {
namespace {

namespace fs = std::filesystem;

// Taken from the source tree, so the ids checked below are those of the real template.
const fs::path kThunarTemplate =
    fs::path(STAMPWISE_SOURCE_DIR) / "data" / "menus" / "thunar" / "stampwise-uca.xml.in";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character after a hit, so overlapping matches count as well.
int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// An installed data folder as the package lays it out, and empty per-user places.
class UserMenus : public ::testing::Test {
 protected:
  UserMenus() {
    fs::create_directories(installed() / "nautilus-scripts");
    fs::create_directories(installed() / "thunar");
    for (const char* script : {"Stampwise", "Stampwise - Use Saved"}) {
      std::ofstream(installed() / "nautilus-scripts" / script) << "#!/bin/sh\n";
      // The scripts become executable while README does not; the first test expects no link for
      // README.
      fs::permissions(installed() / "nautilus-scripts" / script, fs::perms::owner_all);
    }
    std::ofstream(installed() / "nautilus-scripts" / "README") << "read me\n";
    fs::copy_file(kThunarTemplate, installed() / "thunar" / "stampwise-uca.xml");
  }

  [[nodiscard]] fs::path installed() const { return dir_ / "share" / "stampwise"; }
  // The constructor creates neither place, so the first test also shows that the installer makes
  // the missing folders.
  [[nodiscard]] UserMenuPlaces places() const {
    return {dir_ / "data" / "nautilus" / "scripts", dir_ / "config" / "Thunar" / "uca.xml"};
  }

  testing::TempDir dir_;
};

TEST_F(UserMenus, ScriptsAreLinkedAndTheActionsFileIsCreated) {
  const auto lines = InstallUserMenus(installed(), places());
  EXPECT_EQ(lines.size(), 2u);
  const fs::path link = places().nautilus_scripts / "Stampwise - Use Saved";
  ASSERT_TRUE(fs::is_symlink(link));
  // read_symlink returns the stored target without following it.
  EXPECT_EQ(fs::read_symlink(link), installed() / "nautilus-scripts" / "Stampwise - Use Saved");
  EXPECT_FALSE(fs::exists(places().nautilus_scripts / "README"));
  EXPECT_EQ(ReadText(places().thunar_actions), ReadText(kThunarTemplate));
}

// The user's own actions stay; earlier Stampwise actions are replaced, not doubled.
TEST_F(UserMenus, ActionsJoinAnExistingFileOnce) {
  fs::create_directories(places().thunar_actions.parent_path());
  std::ofstream(places().thunar_actions)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<name>Open "
         "Terminal Here</name>\n\t<unique-id>1234-1</unique-id>\n\t<command>exo-open "
         "%f</command>\n</action>\n<action>\n\t<name>Old</name>\n\t<unique-id>stampwise-plain"
         "</unique-id>\n\t<command>stampwise-shell --verb 0 -- %F</command>\n</action>\n"
         "</actions>\n";
  // The check at the end compares against this mode, so a rewrite that gave the file other
  // permissions would fail.
  fs::permissions(places().thunar_actions, fs::perms::owner_read | fs::perms::owner_write);
  (void)InstallUserMenus(installed(), places());
  (void)InstallUserMenus(installed(), places());
  const std::string merged = ReadText(places().thunar_actions);
  EXPECT_EQ(Count(merged, "<unique-id>1234-1</unique-id>"), 1);
  EXPECT_EQ(Count(merged, "<unique-id>stampwise-plain</unique-id>"), 1);
  EXPECT_EQ(Count(merged, "<unique-id>stampwise-use-saved</unique-id>"), 1);
  // The old action has the same id as one from the template, so a count of 1 above could also mean
  // that the old one stayed. Its missing name shows that it was replaced.
  EXPECT_EQ(Count(merged, "<name>Old</name>"), 0);
  // An XML declaration is valid only at the very start, so its position is checked and not just
  // its presence.
  EXPECT_EQ(merged.find("<?xml"), 0u);
  EXPECT_EQ(fs::status(places().thunar_actions).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(UserMenus, AnActionsFileThatIsNoXmlIsLeftAlone) {
  fs::create_directories(places().thunar_actions.parent_path());
  // Both elements are left open, which no XML parser may accept as well-formed.
  const std::string broken = "<actions><action>\n";
  std::ofstream(places().thunar_actions) << broken;
  EXPECT_THROW((void)InstallUserMenus(installed(), places()), MenuInstallError);
  // The text must be unchanged after the throw, so the failure has to come before anything is
  // written to the file.
  EXPECT_EQ(ReadText(places().thunar_actions), broken);
}

}  // namespace
}  // namespace stampwise::shell_app
