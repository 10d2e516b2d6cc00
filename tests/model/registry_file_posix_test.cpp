/*
 * Checks the registry kept in a .reg text file against real files in a temporary folder. Tests put
 * bytes in place or write through a store, then look at the raw file or open another store on it,
 * so that what they check has been through the disk. Changes are in the file once their store has
 * gone, which is why many stores live in an inner block or a single expression; Flush writes
 * earlier and returns the error text, empty on success. The malformed files are tried both
 * writable and read only, and the last test covers how the environment picks the file's path.
 */
#include "platform/posix/registry_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise::platform::posix {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, not an error, so callers find out from the
// bytes they compare.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// on return. Old content is replaced, which lets a test write the same file twice.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Puts the mark FF FE first and then each code unit with its low byte first: U+00E9 becomes E9 00.
std::vector<std::uint8_t> Utf16File(std::u16string_view text) {
  std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
  for (const char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

// Adds no byte-order mark and checks nothing, so a test can put the mark into the text itself or
// pass bytes that are not valid UTF-8.
std::vector<std::uint8_t> Utf8File(std::string_view text) { return {text.begin(), text.end()}; }

// The file as text (it is UTF-16 LE with a byte-order mark).
std::string FileText(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  EXPECT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  std::u16string text;
  // Starts after the two mark bytes and joins pairs, low byte first: 2A 00 gives U+002A. An odd
  // byte at the end is left out.
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
    text.push_back(static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8)));
  }
  return ToUtf8(text);
}

std::vector<fs::path> Entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries.push_back(entry.path().filename());
  // A directory iterator gives entries in no set order, and the tests compare them by position.
  std::sort(entries.begin(), entries.end());
  return entries;
}

class RegistryFileTest : public ::testing::Test {
 protected:
  // Every call gives a separate store on the same file, so a test can hold two at once or read
  // back what an earlier one wrote.
  [[nodiscard]] std::unique_ptr<Registry> Open(
      RegistryAccess access = RegistryAccess::ReadWrite) const {
    return OpenRegistryFile(PathFromNative(file_.string()), access);
  }

  testing::TempDir dir_;
  // Declared after dir_, as it is built from it. No file has this name until a test or a store
  // writes one.
  fs::path file_ = dir_ / "settings.reg";
};

TEST_F(RegistryFileTest, WritesTheRegeditFormatAndReadsItBack) {
  {
    auto store = Open();
    auto key = store->OpenKey(u"\\Software\\Stampwise\\File Settings", true);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->WriteDword(u"ReadOnly", 42));
    EXPECT_TRUE(key->WriteBinary(u"CreatedValue", {0, 0, 0, 0, 0, 0x80, 0xDC, 0x40}));
    // Holds a backslash, quotes and a letter outside ASCII. In the file the backslash and the
    // quotes are escaped with a backslash, and the letter stands as it is.
    EXPECT_TRUE(key->WriteString(u"PosMN", u"C:\\a \"b\" \u00E9"));
    // The empty name is the key's default value, which the file spells as @ without quotes.
    EXPECT_TRUE(key->WriteString(u"", u"default"));
    EXPECT_EQ(store->Flush(), u"");
  }
  const std::string text = FileText(file_);
  // Parent keys get sections of their own though they hold no values, and a blank line ends every
  // section. The dword 42 is written as eight lower-case hex digits, 0000002a.
  EXPECT_EQ(text,
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Stampwise]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Stampwise\\File Settings]\r\n"
            "\"ReadOnly\"=dword:0000002a\r\n"
            "\"CreatedValue\"=hex:00,00,00,00,00,80,dc,40\r\n"
            "\"PosMN\"=\"C:\\\\a \\\"b\\\" \xC3\xA9\"\r\n"
            "@=\"default\"\r\n\r\n");

  auto store = Open();
  EXPECT_EQ(store->LoadProblem(), u"");
  auto key = store->OpenKey(u"\\Software\\Stampwise\\File Settings", false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadDword(u"ReadOnly"), 42u);
  EXPECT_EQ(key->ReadBinary(u"CreatedValue"),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0x80, 0xDC, 0x40}));
  EXPECT_EQ(key->ReadString(u"PosMN"), u"C:\\a \"b\" \u00E9");
  // The order of writing survives the round trip, with the default value listed under its empty
  // name.
  EXPECT_EQ(key->ValueNames(),
            (std::vector<std::u16string>{u"ReadOnly", u"CreatedValue", u"PosMN", u""}));
}

TEST_F(RegistryFileTest, ReadsWhatRegeditWrites) {
  // Brings together what the reader must cope with: a comment, a key under another root, hex data
  // continued on the next line, hex with a type number, an empty value, and values and keys that
  // are deleted further down.
  WriteBytes(file_, Utf16File(u"Windows Registry Editor Version 5.00\r\n"
                              u"\r\n"
                              u"; exported by hand\r\n"
                              u"[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                              u"\"Kept\"=dword:00000001\r\n"
                              u"\r\n"
                              u"[HKEY_CURRENT_USER\\Software\\Stampwise\\Global Settings]\r\n"
                              u"\"FileSave\"=dword:0000000A\r\n"
                              u"\"Blob\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,"
                              u"13,14,15,16,17,\\\r\n"
                              u"  18,19,1a\r\n"
                              u"\"Expand\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\r\n"
                              u"\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                              u"\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                              u"\"Text\"=hex(1):68,00,69,00,00,00\r\n"
                              u"\"Empty\"=hex:\r\n"
                              u"\"Gone\"=\"soon\"\r\n"
                              u"\"Gone\"=-\r\n"
                              u"@=\"default value\"\r\n"
                              u"\r\n"
                              u"[HKEY_CURRENT_USER\\Software\\Old]\r\n"
                              u"\"x\"=dword:00000001\r\n"
                              u"[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
                              u"\"ignored\"=dword:00000002\r\n"));
  auto store = Open();
  EXPECT_EQ(store->LoadProblem(), u"");
  // The section with a minus removes the key made just above it. The value line after it must be
  // skipped and must not bring the key back.
  EXPECT_FALSE(store->KeyExists(u"\\Software\\Old"));
  auto key = store->OpenKey(u"\\Software\\Stampwise\\Global Settings", false);
  ASSERT_TRUE(key);
  // Gone is not listed, because its second line, a bare minus, deletes what the first one set.
  EXPECT_EQ(key->ValueNames(),
            (std::vector<std::u16string>{u"FileSave", u"Blob", u"Expand", u"Multi", u"Quad",
                                         u"Text", u"Empty", u""}));
  EXPECT_EQ(key->ReadDword(u"FileSave"), 10u);
  const std::optional<std::vector<std::uint8_t>> blob = key->ReadBinary(u"Blob");
  ASSERT_TRUE(blob);
  // The first line holds 01 to 17 in hex, 23 bytes, and the continued line three more, which makes
  // 26 with 1a as the last.
  EXPECT_EQ(blob->size(), 26u);
  EXPECT_EQ(blob->back(), 0x1a);
  // These types are recognised but not interpreted: typed reads give nothing, also for the
  // expandable text, which is not passed off as a plain string.
  for (const char16_t* other : {u"Expand", u"Multi", u"Quad"}) {
    EXPECT_EQ(key->TypeOf(other), RegistryValueType::Other) << ToUtf8(other);
    EXPECT_FALSE(key->ReadString(other));
    EXPECT_FALSE(key->ReadBinary(other));
  }
  // Type 1 is a string, here spelled as UTF-16 LE bytes: 68 00 and 69 00 give "hi", and the
  // closing zero unit is not part of the result.
  EXPECT_EQ(key->ReadString(u"Text"), u"hi");
  // A value without bytes is present and empty, unlike a missing one, which gives no vector at
  // all.
  EXPECT_EQ(key->ReadBinary(u"Empty"), std::vector<std::uint8_t>{});
  EXPECT_EQ(key->ReadString(u""), u"default value");
  EXPECT_EQ(key->TypeOf(u"Gone"), RegistryValueType::None);
}

TEST_F(RegistryFileTest, KeepsWhatItDoesNotUseWhenItWrites) {
  WriteBytes(file_, Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n"
                              u"[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                              u"\"Kept\"=dword:00000001\r\n\r\n"
                              u"[HKEY_CURRENT_USER\\Software\\Stampwise]\r\n"
                              u"\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"));
  {
    auto store = Open();
    // One added value is enough to have the file written again, so everything else in it must be
    // carried over from what was read.
    ASSERT_TRUE(store->OpenKey(u"\\Software\\Stampwise", false)->WriteString(u"Version", u"9"));
  }
  const std::string text = FileText(file_);
  // The section under the other root is kept with its value, though the store's own paths lead
  // only to HKEY_CURRENT_USER.
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"Kept\"=dword:00000001\r\n"),
            std::string::npos);
  // The uninterpreted value keeps its type number, its bytes and its place; the new value goes
  // after it.
  EXPECT_NE(text.find("\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n\"Version\"=\"9\"\r\n"),
            std::string::npos);
}

TEST_F(RegistryFileTest, LongHexIsContinuedAndReadBack) {
  std::vector<std::uint8_t> data(100);
  // A hundred bytes at three characters each, two digits and a comma, come to about 300
  // characters, far more than one line may hold. The cast wraps the larger products: 37 * 7 = 259
  // is stored as 3.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
  Open()->OpenKey(u"\\Software\\Stampwise", true)->WriteBinary(u"Long", data);
  const std::string text = FileText(file_);
  std::size_t longest = 0;
  // Goes from one line break to the next; end - start is the line's length without its two break
  // characters.
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    longest = std::max(longest, end - start);
  }
  EXPECT_LE(longest, 80u);
  // A continued line ends in a comma and a backslash, and the next one is indented by two spaces.
  EXPECT_NE(text.find(",\\\r\n  "), std::string::npos);
  EXPECT_EQ(Open()->OpenKey(u"\\Software\\Stampwise", false)->ReadBinary(u"Long"), data);
}

TEST_F(RegistryFileTest, TextWithLineBreaksSurvives) {
  // Both break characters must come back unchanged. How the file spells them is left open here.
  Open()->OpenKey(u"\\Software\\Stampwise", true)->WriteString(u"Lines", u"one\r\ntwo");
  EXPECT_EQ(Open()->OpenKey(u"\\Software\\Stampwise", false)->ReadString(u"Lines"), u"one\r\ntwo");
}

TEST_F(RegistryFileTest, NamesIgnoreLetterCaseAndKeepTheirSpelling) {
  {
    auto store = Open();
    store->OpenKey(u"\\Software\\Stampwise\\File Settings", true)->WriteDword(u"ReadOnly", 1);
  }
  auto store = Open();
  EXPECT_TRUE(store->KeyExists(u"\\SOFTWARE\\stampwise\\file settings"));
  // Creation is asked for, but the key exists under another letter case, so the same key must be
  // opened and no second one made beside it.
  auto key = store->OpenKey(u"\\software\\STAMPWISE\\File Settings", true);
  EXPECT_EQ(key->ReadDword(u"READONLY"), 1u);
  EXPECT_TRUE(key->WriteDword(u"readonly", 2));
  // Writing under another spelling replaces the value and keeps the name as it was first written,
  // both here and in the file.
  EXPECT_EQ(key->ValueNames(), std::vector<std::u16string>{u"ReadOnly"});
  EXPECT_EQ(store->Flush(), u"");
  EXPECT_NE(FileText(file_).find("[HKEY_CURRENT_USER\\Software\\Stampwise\\File Settings]\r\n"
                                 "\"ReadOnly\"=dword:00000002"),
            std::string::npos);
}

TEST_F(RegistryFileTest, KeysHaveParentsAndGoWithThem) {
  auto store = Open();
  // Without creation a missing key gives null. The next call makes it together with its parents.
  EXPECT_FALSE(store->OpenKey(u"\\Software\\Stampwise\\File Settings\\List", false));
  auto list = store->OpenKey(u"\\Software\\Stampwise\\File Settings\\List", true);
  ASSERT_TRUE(list);
  EXPECT_TRUE(store->KeyExists(u"\\Software\\Stampwise"));
  EXPECT_TRUE(store->KeyExists(u"\\Software\\Stampwise\\File Settings"));
  // A sibling whose name starts with the deleted key's name. Deleting by a plain text prefix would
  // take it along; only the key itself and what lies below a backslash may go.
  store->OpenKey(u"\\Software\\Stampwise\\File Settings2", true);

  EXPECT_TRUE(store->DeleteKey(u"\\Software\\Stampwise\\File Settings"));
  EXPECT_FALSE(store->KeyExists(u"\\Software\\Stampwise\\File Settings\\List"));
  EXPECT_TRUE(store->KeyExists(u"\\Software\\Stampwise\\File Settings2"));
  // The key has gone already, so a second deletion reports false.
  EXPECT_FALSE(store->DeleteKey(u"\\Software\\Stampwise\\File Settings"));
  // A key that has gone takes no more values.
  EXPECT_FALSE(list->WriteDword(u"x", 1));
  // The root cannot be deleted.
  EXPECT_FALSE(store->DeleteKey(u"\\"));
}

TEST_F(RegistryFileTest, TwoInstancesEachReplaceOnlyWhatTheyChanged) {
  // Both stores are opened before either one writes, so the second has never seen A.
  auto first = Open();
  auto second = Open();
  first->OpenKey(u"\\Software\\Stampwise\\File Settings", true)->WriteDword(u"A", 1);
  EXPECT_EQ(first->Flush(), u"");
  // This flush has to bring B into the file as it is now. Writing out the second store's own older
  // picture would lose the A that the first has just saved.
  second->OpenKey(u"\\Software\\Stampwise\\Global Settings", true)->WriteDword(u"B", 2);
  EXPECT_EQ(second->Flush(), u"");

  auto reader = Open();
  EXPECT_EQ(reader->OpenKey(u"\\Software\\Stampwise\\File Settings", false)->ReadDword(u"A"), 1u);
  EXPECT_EQ(reader->OpenKey(u"\\Software\\Stampwise\\Global Settings", false)->ReadDword(u"B"), 2u);
}

TEST_F(RegistryFileTest, ReplacesTheFileAtomicallyKeepingModeAndLinks) {
  const fs::path target = dir_ / "real.reg";
  // Creating a key is a change in itself, so this statement leaves a file behind though no value
  // is written.
  Open()->OpenKey(u"\\Software\\Stampwise", true);
  fs::rename(file_, target);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  // The link's target is relative and is resolved from the folder that holds the link, so it names
  // the file just renamed.
  fs::create_symlink("real.reg", file_);

  Open()->OpenKey(u"\\Software\\Stampwise", true)->WriteDword(u"x", 7);

  // Renaming a new file onto the link's own name would put a plain file in the link's place. The
  // target has to be found first and replaced instead.
  EXPECT_TRUE(fs::is_symlink(file_));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permissions. A replacement file has a mode of
  // its own, so the 0640 must be carried over to it.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_NE(FileText(target).find("\"x\"=dword:00000007"), std::string::npos);
  // No temporary file is left behind.
  EXPECT_EQ(Entries(dir_.path()), (std::vector<fs::path>{"real.reg", "settings.reg"}));
}

TEST_F(RegistryFileTest, CreatesItsFolderOnlyWhenItWrites) {
  const fs::path nested = dir_ / "config" / "Stampwise" / "settings.reg";
  {
    auto store = OpenRegistryFile(PathFromNative(nested.string()), RegistryAccess::ReadWrite);
    // The root key exists even when there is no file, and asking for it does not count as a
    // change.
    EXPECT_TRUE(store->KeyExists(u"\\"));
    EXPECT_FALSE(fs::exists(nested.parent_path()));
    // The first change: now both missing folders, config and Stampwise, have to be made along with
    // the file.
    store->OpenKey(u"\\Software\\Stampwise", true);
  }
  EXPECT_TRUE(fs::exists(nested));
}

TEST_F(RegistryFileTest, ARelativeNameIsInTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is put back before anything is checked.
  const fs::path before = fs::current_path();
  fs::current_path(dir_.path());
  // The store is a temporary that goes at the end of this statement, so the file is written while
  // the current folder is still the test's own.
  OpenRegistryFile(u"relative.reg", RegistryAccess::ReadWrite)->OpenKey(u"\\Software", true);
  fs::current_path(before);
  EXPECT_TRUE(fs::exists(dir_ / "relative.reg"));
}

TEST_F(RegistryFileTest, ReadsUtf8Files) {
  // The older header, bare line feeds and no byte-order mark: the bytes C3 A9 must be read as
  // UTF-8 and give one letter.
  WriteBytes(
      file_,
      Utf8File("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Stampwise]\n\"V\"=\"caf\xC3\xA9\"\n"));
  EXPECT_EQ(Open()->OpenKey(u"\\Software\\Stampwise", false)->ReadString(u"V"), u"caf\u00E9");
  // The same encoding with its mark, EF BB BF, which must be skipped before the header is
  // compared. No blank line follows the header either.
  WriteBytes(file_,
             Utf8File("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Stampwise]\r\n\"V\"=dword:00000003\r\n"));
  EXPECT_EQ(Open()->OpenKey(u"\\Software\\Stampwise", false)->ReadDword(u"V"), 3u);
}

TEST_F(RegistryFileTest, ReadOnlyStoreChangesNothing) {
  WriteBytes(file_,
             Utf8File("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Stampwise]\n\"V\"=dword:1\n"));
  const std::vector<std::uint8_t> before = ReadBytes(file_);
  {
    auto store = Open(RegistryAccess::ReadOnly);
    // Creation is refused for a missing key, but asking for it on an existing key, as below, still
    // opens that key for reading.
    EXPECT_FALSE(store->OpenKey(u"\\Software\\Stampwise\\New", true));
    auto key = store->OpenKey(u"\\Software\\Stampwise", true);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadDword(u"V"), 1u);
    EXPECT_FALSE(key->WriteDword(u"V", 2));
    EXPECT_FALSE(store->DeleteKey(u"\\Software\\Stampwise"));
    EXPECT_EQ(store->Flush(), u"");
  }
  // Comparing bytes also catches a rewrite with equal values: the file is UTF-8 with bare line
  // feeds, while the store writes UTF-16.
  EXPECT_EQ(ReadBytes(file_), before);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The line is the one the message must give, counted from 1.
struct MalformedCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  int line;
};

// Takes over the fixture, so every case runs in a temporary folder of its own.
class MalformedRegistryFile : public RegistryFileTest,
                              public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedRegistryFile, IsKeptAsideAndReported) {
  WriteBytes(file_, GetParam().bytes);
  {
    auto store = Open();
    const std::string problem = ToUtf8(store->LoadProblem());
    EXPECT_NE(problem.find(file_.string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("line " + std::to_string(GetParam().line) + ","), std::string::npos)
        << problem;
    // A damaged file gives an empty store; even keys that stood before the fault are not kept.
    EXPECT_FALSE(store->KeyExists(u"\\Software"));
    // The change makes the store write a new file under the old name, so the unreadable one must
    // have been moved aside by then.
    store->OpenKey(u"\\Software\\Stampwise", true)->WriteString(u"Version", u"9.0 BETA 4");
  }
  const std::vector<fs::path> entries = Entries(dir_.path());
  // Just the new file and the one kept aside, with no temporary file. The shorter name sorts
  // first; what follows "unreadable-" in the other is left open.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], "settings.reg");
  EXPECT_TRUE(entries[1].string().starts_with("settings.reg.unreadable-"));
  // The user's bytes must survive unchanged under the new name.
  EXPECT_EQ(ReadBytes(dir_ / entries[1]), GetParam().bytes);
  EXPECT_EQ(Open()->OpenKey(u"\\Software\\Stampwise", false)->ReadString(u"Version"),
            u"9.0 BETA 4");
}

// The problem is still reported, but a read-only store may neither move the file aside nor put a
// new one in its place.
TEST_P(MalformedRegistryFile, IsLeftAloneWhenReadOnly) {
  WriteBytes(file_, GetParam().bytes);
  EXPECT_NE(Open(RegistryAccess::ReadOnly)->LoadProblem(), u"");
  EXPECT_EQ(Entries(dir_.path()), std::vector<fs::path>{"settings.reg"});
  EXPECT_EQ(ReadBytes(file_), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MalformedRegistryFile,
    ::testing::Values(
        MalformedCase{"NotARegistryFile", Utf8File("\n[Misc]\nk=v\n"), 2},
        MalformedCase{"ValueBeforeKey",
                      Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n\"V\"=dword:1\r\n"),
                      3},
        MalformedCase{"UnclosedText", Utf8File("REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"V\"=\"abc\n"),
                      3},
        MalformedCase{"BadDword",
                      Utf8File("REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"V\"=dword:123456789\n"), 3},
        MalformedCase{"BadHexContinued",
                      Utf8File("REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"V\"=hex:01,\\\n  zz\n"), 3},
        MalformedCase{"UnknownRootKey", Utf8File("REGEDIT4\n\n\n[HKEY_NOWHERE\\S]\n"), 4},
        MalformedCase{"StrayLine", Utf8File("REGEDIT4\n[HKEY_CURRENT_USER\\S]\nwhat is this\n"), 3},
        MalformedCase{"NotUtf8", Utf8File("REGEDIT4\n[HKEY_CURRENT_USER\\S]\n\"V\"=\"caf\xE9\"\n"),
                      3}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(UserRegistryPath, NamedFileThenXdgConfigThenHome) {
  // A variable that was not set is removed again, since an empty one is not the same as none.
  const auto restore = [](const char* name, const char* old) {
    if (old != nullptr) {
      ::setenv(name, old, 1);
    } else {
      ::unsetenv(name);
    }
  };
  const char* old_named = std::getenv("STAMPWISE_REGISTRY");
  const char* old_xdg = std::getenv("XDG_CONFIG_HOME");
  const char* old_home = std::getenv("HOME");
  // The text is copied before the first setenv, because changing the environment may invalidate
  // what getenv returned. The old pointers are used afterwards only to tell set from unset.
  const std::string saved_named = old_named ? old_named : "";
  const std::string saved_xdg = old_xdg ? old_xdg : "";
  const std::string saved_home = old_home ? old_home : "";

  ::setenv("STAMPWISE_REGISTRY", "/tmp/x/named.reg", 1);
  // The named file is used as it stands, with no folder or file name added.
  EXPECT_EQ(UserRegistryPath(), u"/tmp/x/named.reg");
  ::unsetenv("STAMPWISE_REGISTRY");
  ::setenv("XDG_CONFIG_HOME", "/cfg/", 1);
  // The slash at the end of the variable must not be doubled in the result.
  EXPECT_EQ(UserRegistryPath(), u"/cfg/Stampwise/settings.reg");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  ::setenv("HOME", "/home/someone", 1);
  // A relative XDG_CONFIG_HOME is passed over, as the XDG rules ask for an absolute path, and
  // .config under HOME is used instead.
  EXPECT_EQ(UserRegistryPath(), u"/home/someone/.config/Stampwise/settings.reg");

  restore("STAMPWISE_REGISTRY", old_named ? saved_named.c_str() : nullptr);
  restore("XDG_CONFIG_HOME", old_xdg ? saved_xdg.c_str() : nullptr);
  restore("HOME", old_home ? saved_home.c_str() : nullptr);
}

}  // namespace
}  // namespace stampwise::platform::posix
