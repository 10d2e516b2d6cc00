// A settings file's keys held in memory, read only: what --settings reads on every system.
#include "platform/reg_file_registry.h"

#include <gtest/gtest.h>

#include <string_view>

namespace stampwise::platform {
namespace {

// The bytes are the text as it stands, with no byte-order mark added. The empty error is what
// tells a successful read from the "unreadable" case below.
SettingsFileRead FileHolding(std::string_view text) {
  return {.exists = true, .bytes = {text.begin(), text.end()}, .error = {}};
}

const std::string_view kSettings =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Stampwise\\File Settings]\r\n"
    "\"ReadOnly\"=dword:00000001\r\n"
    "\"CreatedValue\"=hex:00,00,00,00,00,80,dc,40\r\n"
    "\"Short\"=hex(4):01,02\r\n"
    "\"PosMN\"=\"1,2,0,0\"\r\n";

TEST(ReadOnlySettingsFile, ValuesReadAsTheRegistryTypesThem) {
  const auto store = ReadOnlySettingsFile(u"/s.reg", FileHolding(kSettings));
  EXPECT_EQ(store->LoadProblem(), u"");
  EXPECT_TRUE(store->KeyExists(u"\\Software\\Stampwise"));
  EXPECT_TRUE(store->OpenKey(u"", false)) << "the hive itself";
  // The last part is in another letter case than the file has it, so this lookup passes only when
  // key names are compared without regard to case. The value name readonly below tests the same
  // for values.
  const auto key = store->OpenKey(u"\\Software\\Stampwise\\file settings", false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadDword(u"readonly"), 1u);
  EXPECT_EQ(key->ReadBinary(u"CreatedValue"),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0x80, 0xdc, 0x40}));
  EXPECT_EQ(key->ReadString(u"PosMN"), u"1,2,0,0");
  EXPECT_EQ(key->TypeOf(u"Short"), RegistryValueType::Other) << "a dword of two bytes";
  EXPECT_EQ(key->TypeOf(u"Missing"), RegistryValueType::None);
  // A typed read does not convert: PosMN is held as text, so asking for a dword gives nothing.
  EXPECT_FALSE(key->ReadDword(u"PosMN"));
  // Names come in the file's order and spelling, and a value of type Other is listed with the
  // rest.
  EXPECT_EQ(key->ValueNames(),
            (std::vector<std::u16string>{u"ReadOnly", u"CreatedValue", u"Short", u"PosMN"}));
}

TEST(ReadOnlySettingsFile, EveryChangeIsRefused) {
  const auto store = ReadOnlySettingsFile(u"/s.reg", FileHolding(kSettings));
  // Asking to create a missing key gives null; it is not made in memory either.
  EXPECT_FALSE(store->OpenKey(u"\\Software\\Stampwise\\New", true));
  EXPECT_FALSE(store->DeleteKey(u"\\Software\\Stampwise"));
  EXPECT_TRUE(store->KeyExists(u"\\Software\\Stampwise"));
  const auto key = store->OpenKey(u"\\Software\\Stampwise\\File Settings", false);
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->WriteDword(u"ReadOnly", 0));
  EXPECT_FALSE(key->WriteBinary(u"CreatedValue", {}));
  EXPECT_FALSE(key->WriteString(u"PosMN", u""));
  // The refused write of 0 must not reach the copy in memory, so the value is still 1.
  EXPECT_EQ(key->ReadDword(u"ReadOnly"), 1u);
  // An empty text means no error: refused changes leave nothing that a flush could fail on.
  EXPECT_EQ(store->Flush(), u"");
}

TEST(ReadOnlySettingsFile, AFileThatCannotBeUsedGivesNoKeysAndSaysWhy) {
  struct Case {
    const char* what;
    SettingsFileRead file;
    std::u16string problem;
  };
  const Case cases[] = {
      {"missing", {}, u""},
      {"unreadable",
       {.exists = true, .bytes = {}, .error = u"Permission denied"},
       u"The settings file /s.reg cannot be read (Permission denied); the default settings are "
       u"used and none are saved."},
      {"damaged", FileHolding("Windows Registry Editor Version 5.00\r\n\r\nnonsense\r\n"),
       u"The settings file /s.reg cannot be read: line 3, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto store = ReadOnlySettingsFile(u"/s.reg", c.file);
    // Only the start is compared, as the damaged case gives just the beginning of its message. An
    // empty expectation would match any text this way, so the next check is needed for the missing
    // file.
    EXPECT_EQ(store->LoadProblem().substr(0, c.problem.size()), c.problem);
    EXPECT_EQ(store->LoadProblem().empty(), c.problem.empty());
    EXPECT_FALSE(store->KeyExists(u"\\Software"));
  }
}

}  // namespace
}  // namespace stampwise::platform
