/*
 * Checks the parser and writer of registry text files and the key tree between them. Parsing gives
 * either a tree or a problem with a line and a reason, and a tree can be written out and parsed
 * again. The tests cover damaged input, joined lines, the limits on names and depth, and the order
 * of keys on which erasing a subtree depends.
 */
#include "platform/reg_file_format.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/text.h"

namespace stampwise::platform {
namespace {

std::vector<std::uint8_t> Utf8(std::string_view text) { return {text.begin(), text.end()}; }

const std::string_view kSample =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Stampwise\\File Settings]\r\n"
    "\"ReadOnly\"=dword:00000002\r\n"
    "\"CreatedValue\"=hex:00,00,00,00,00,80,dc,40\r\n"
    "\"Long\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\r\n"
    "  18,19\r\n"
    "\"PosMN\"=\"C:\\\\a \\\"b\\\"\"\r\n"
    "\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
    "@=\"x\"\r\n\r\n"
    "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n";

// Whatever the bytes, parsing ends with a tree or a problem; a tree written out reads back
// as the same text, so a rewrite never changes what another program stored.
TEST(RegFileFormat, DamagedFilesNeverCrashAndRewritesAreStable) {
  // A fixed seed makes each run try the same inputs, so the round number in a failure is enough to
  // repeat it.
  std::mt19937 random(20261222);
  const std::vector<std::uint8_t> sample = Utf8(kSample);
  int parsed = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes = sample;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      // The sample is far longer than the four bytes that a round can remove, so the size is never
      // 0 here.
      const std::size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
        case 1: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default:
          // Inserts one of seven characters that have a meaning in the format, which reaches more
          // parser branches than random bytes would.
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), "\\\"[],=\n"[random() % 7]);
      }
    }
    const RegParseResult result = ParseRegFile(bytes);
    if (!result.tree) {
      // Lines are counted from 1, so 0 would mean that the parser gave no position.
      EXPECT_GE(result.problem.line, 1u);
      EXPECT_FALSE(result.problem.reason.empty());
      continue;
    }
    ++parsed;
    // The damaged input need not equal its rewrite. What must hold is that writing, parsing and
    // writing again gives the same bytes.
    const std::vector<std::uint8_t> written = SerializeRegFile(*result.tree);
    const RegParseResult again = ParseRegFile(written);
    ASSERT_TRUE(again.tree) << "round " << round;
    EXPECT_EQ(SerializeRegFile(*again.tree), written) << "round " << round;
  }
  // Guards the test itself: if nearly all inputs were refused, the rewrite check would hardly run.
  EXPECT_GT(parsed, 100);
}

// If the comment's final backslash joined lines, the key line would be swallowed and the lookup
// would fail. The value spans three lines, indented with spaces and with a tab, and is found as v
// although stored as V.
TEST(RegFileFormat, ContinuationJoinsOnlyValueLines) {
  const RegParseResult result =
      ParseRegFile(Utf8("REGEDIT4\n; a comment ending in a backslash \\\n"
                        "[HKEY_CURRENT_USER\\S]\n\"V\"=hex:01,\\\n   02,\\\n\t03\n"));
  ASSERT_TRUE(result.tree);
  const RegValue* value = result.tree->Find(u"HKEY_CURRENT_USER\\S")->FindValue(u"v");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->data, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(RegFileFormat, EmptyFileIsAnEmptyStore) {
  EXPECT_TRUE(ParseRegFile({}).tree);
  EXPECT_TRUE(ParseRegFile(Utf8("\r\n  \r\n")).tree);
  // These two bytes are the UTF-16 little-endian mark with no text after it.
  EXPECT_TRUE(ParseRegFile(std::vector<std::uint8_t>{0xFF, 0xFE}).tree);
}

TEST(RegFileFormat, NamesWithLineBreaksAreRefused) {
  EXPECT_TRUE(IsValidKeyPath(u"HKEY_CURRENT_USER\\Software"));
  EXPECT_FALSE(IsValidKeyPath(u"HKEY_CURRENT_USER\\Soft\nware"));
  // The doubled backslash leaves a level with an empty name.
  EXPECT_FALSE(IsValidKeyPath(u"HKEY_CURRENT_USER\\\\Software"));
  EXPECT_FALSE(IsValidValueName(u"a\r"));
  EXPECT_TRUE(IsValidValueName(u"!NameInclude"));
}

// Each level of a key is a key of its own, with its whole path: a file nesting a key deeper than
// the registry's 512 levels would take memory by the square of its length (4 GB for 64 KB).
TEST(RegFileFormat, KeysDeeperThanTheRegistryHoldsAreRefused) {
  std::u16string deepest(u"HKEY_CURRENT_USER");
  // The root counts as level 1, so 511 more levels make 512.
  for (int level = 2; level <= 512; ++level) deepest += u"\\k";
  EXPECT_TRUE(IsValidKeyPath(deepest));
  EXPECT_FALSE(IsValidKeyPath(deepest + u"\\k"));

  const std::string line = "[" + ToUtf8(deepest) + "]\n";
  const RegParseResult deepest_file = ParseRegFile(Utf8("REGEDIT4\n" + line));
  ASSERT_TRUE(deepest_file.tree);
  EXPECT_NE(deepest_file.tree->Find(deepest), nullptr);
  const RegParseResult deeper_file =
      ParseRegFile(Utf8("REGEDIT4\n" + line + "[" + ToUtf8(deepest) + "\\k]\n"));
  EXPECT_FALSE(deeper_file.tree);
  EXPECT_EQ(deeper_file.problem.line, 3u);
  EXPECT_EQ(deeper_file.problem.reason, u"a key nested deeper than 512 levels");
}

// By plain character codes a space and 0 sort before a backslash, which would put H\a b between
// H\a and its subkeys. The tree keeps each key's subtree directly behind it, ignores letter case
// and creates missing parents, here H and H\a.
TEST(RegTree, SubtreesFollowTheirKey) {
  RegTree tree;
  tree.Create(u"H\\a b");
  tree.Create(u"H\\a\\z");
  tree.Create(u"H\\A\\c");
  tree.Create(u"H\\a0");
  std::vector<std::u16string> order;
  for (const auto& [folded, key] : tree.Keys()) order.push_back(key.path);
  EXPECT_EQ(order, (std::vector<std::u16string>{u"H", u"H\\a", u"H\\A\\c", u"H\\a\\z", u"H\\a b",
                                                u"H\\a0"}));
  // Removes the key with everything below it, found in other letter case. H\a b and H\a0 only
  // begin with the same letters and must stay.
  EXPECT_TRUE(tree.Erase(u"h\\A"));
  order.clear();
  for (const auto& [folded, key] : tree.Keys()) order.push_back(key.path);
  EXPECT_EQ(order, (std::vector<std::u16string>{u"H", u"H\\a b", u"H\\a0"}));
}

}  // namespace
}  // namespace stampwise::platform
