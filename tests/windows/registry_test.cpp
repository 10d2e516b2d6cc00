/*
 * Checks the registry store in both its forms: the user's real registry, and a .reg file opened
 * read-only. The fixture tests write below a random key, read back through a key opened anew, and
 * remove everything when the fixture goes. The second argument of OpenKey decides whether a
 * missing key is created or the call comes back empty. Paths start with a backslash and leave out
 * the HKEY_CURRENT_USER root.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

// Each test works below a key of its own, so that parallel runs in one prefix cannot meet.
class WindowsRegistry : public ::testing::Test {
 protected:
  WindowsRegistry() {
    std::random_device seed;
    base_ = u"\\Software\\StampwiseTest\\" +
            AsciiToU16(std::to_string(seed()) + std::to_string(seed()));
  }
  // Runs after a failed assertion too, so no test key stays behind. The result is ignored because
  // a test may have deleted the key already, and DeleteKey then returns false.
  ~WindowsRegistry() override { registry_->DeleteKey(base_); }

  std::unique_ptr<Registry> registry_ = OpenUserRegistry();
  std::u16string base_;
};

TEST_F(WindowsRegistry, ValuesKeepTheirTypesAndContents) {
  auto key = registry_->OpenKey(base_ + u"\\File Settings", true);
  ASSERT_TRUE(key);
  // Holds a zero and bytes above 0x7F, so reading it as text or stopping at the zero would show.
  const std::vector<std::uint8_t> blob{0, 1, 0xFE, 0xFF};
  ASSERT_TRUE(key->WriteDword(u"Hidden", 0xFFFFFFFFu));
  ASSERT_TRUE(key->WriteBinary(u"MinDate", blob));
  ASSERT_TRUE(key->WriteBinary(u"Empty", {}));
  ASSERT_TRUE(key->WriteString(u"Name", u"C:\\Photos\\\u00e9t\u00e9 \U0001F4F7"));
  ASSERT_TRUE(key->WriteString(u"Blank", u""));

  // Opened while the first key is still open and without a Flush: written values must be visible
  // at once.
  auto again = registry_->OpenKey(base_ + u"\\File Settings", false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->TypeOf(u"Hidden"), RegistryValueType::Dword);
  EXPECT_EQ(again->TypeOf(u"MinDate"), RegistryValueType::Binary);
  EXPECT_EQ(again->TypeOf(u"Name"), RegistryValueType::String);
  EXPECT_EQ(again->TypeOf(u"Missing"), RegistryValueType::None);
  EXPECT_EQ(again->ReadDword(u"hidden"), 0xFFFFFFFFu);  // names ignore letter case
  EXPECT_EQ(again->ReadBinary(u"MinDate"), blob);
  // An empty value is present and reads as an empty vector, unlike a missing or mistyped one,
  // which reads as no value.
  EXPECT_EQ(again->ReadBinary(u"Empty"), std::vector<std::uint8_t>{});
  EXPECT_EQ(again->ReadString(u"Name"), u"C:\\Photos\\\u00e9t\u00e9 \U0001F4F7");
  EXPECT_EQ(again->ReadString(u"Blank"), u"");
  // A value of another type is not read as this one.
  EXPECT_FALSE(again->ReadDword(u"Name"));
  EXPECT_FALSE(again->ReadString(u"MinDate"));
  EXPECT_FALSE(again->ReadBinary(u"Hidden"));

  auto names = again->ValueNames();
  // The registry promises no order for value names, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::u16string>{u"Blank", u"Empty", u"Hidden", u"MinDate", u"Name"}));
}

TEST_F(WindowsRegistry, KeysAreCreatedOnRequestAndDeletedWithEverythingBelow) {
  EXPECT_FALSE(registry_->KeyExists(base_));
  EXPECT_FALSE(registry_->OpenKey(base_ + u"\\Folder Settings", false));
  ASSERT_TRUE(registry_->OpenKey(base_ + u"\\Folder Settings\\List", true));
  // Opens without creating, which works because making List also made the keys above it.
  ASSERT_TRUE(registry_->OpenKey(base_, false)->WriteDword(u"Version", 9));
  EXPECT_TRUE(registry_->KeyExists(base_ + u"\\Folder Settings\\List"));
  EXPECT_TRUE(registry_->DeleteKey(base_));
  EXPECT_FALSE(registry_->KeyExists(base_));
  EXPECT_FALSE(registry_->DeleteKey(base_));
  EXPECT_EQ(registry_->Flush(), u"");
}

// --settings on Windows: a .reg file read as the POSIX store reads it, the registry untouched.
TEST(WindowsSettingsFile, IsReadFromTheFileAndNeverFromTheRegistry) {
  const testing::TempDir dir;
  const std::filesystem::path file = dir / "settings.reg";
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\StampwiseSettingsFileTest]\r\n"
      "\"NameList\"=dword:00000020\r\n";
  // The file starts with the UTF-8 byte order mark, which must not hide the header line.
  std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF" << text;
  const std::u16string path = file.u16string();

  const auto store = OpenRegistryFileReadOnly(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->LoadProblem(), u"");
  const auto key = store->OpenKey(u"\\Software\\StampwiseSettingsFileTest", false);
  ASSERT_TRUE(key);
  // The digits after dword: are hexadecimal, so 00000020 is 0x20, or 32.
  EXPECT_EQ(key->ReadDword(u"NameList"), 0x20u);
  EXPECT_FALSE(key->WriteDword(u"NameList", 0));
  EXPECT_FALSE(OpenUserRegistry()->KeyExists(u"\\Software\\StampwiseSettingsFileTest"));

  // A missing file still gives a store and counts as no problem; a path that exists but cannot be
  // read does.
  EXPECT_EQ(OpenRegistryFileReadOnly((dir / "missing.reg").u16string())->LoadProblem(), u"");
  EXPECT_NE(OpenRegistryFileReadOnly(dir.path().u16string())->LoadProblem(), u"")
      << "a folder cannot be read as a settings file";
}

}  // namespace
}  // namespace stampwise::platform
