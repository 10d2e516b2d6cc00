// Every shipped language file against the program's English texts: every key there, nothing
// else, every placeholder and accelerator kept.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "english_texts.h"
#include "lang/language_file.h"
#include "platform/byte_text.h"
#include "platform/text.h"
#include "shipped_files.h"

namespace stampwise::testing {
namespace {

// The printf conversions in their order: a translation must fill the same values.
std::vector<std::string> Placeholders(const std::u16string& text) {
  // The last class includes the percent sign, so "%%" counts as a conversion too: "%5.1f%% of %d"
  // gives %5.1f, %% and %d.
  static const std::regex kConversion("%[-+ 0#]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
  // The standard library has regex traits only for char and wchar_t. The conversions are plain
  // ASCII and look the same in UTF-8.
  const std::string utf8 = ToUtf8(text);
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), kConversion);
       it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

// Counts matches that do not overlap, since each search resumes behind the last match: "&&&" holds
// one "&&". The part must not be empty, or the search would never move on.
std::size_t Count(const std::u16string& text, std::u16string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::u16string::npos;
       at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// The letter after a single "&" ("&&" stands for the character itself); 0 without a marker.
char16_t Accelerator(const std::u16string& text) {
  // Stops one short of the end, because a marker needs a letter after it.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      // Steps over both characters of the pair, so that the second is not taken for a marker:
      // "A&&B &Open" gives o.
      ++i;
      continue;
    }
    // Lower case, so that &O and &o count as the same accelerator.
    return AsciiLower(std::u16string(1, text[i + 1])).front();
  }
  return 0;
}

std::size_t AcceleratorCount(const std::u16string& text) {
  // Each "&&" was counted as two single ones, so two are taken off for it: "A&&B &Open" gives 3 -
  // 2 = 1.
  return Count(text, u"&") - 2 * Count(text, u"&&");
}

// Runs each test once for every shipped language; the parameter is the language code.
class ShippedLanguageFile : public ::testing::TestWithParam<std::string> {
 protected:
  // The English texts are gathered once for the suite and shared by its tests, which only read
  // them.
  static void SetUpTestSuite() { english_ = new std::vector<TextSection>(EnglishTexts()); }
  static void TearDownTestSuite() {
    delete english_;
    english_ = nullptr;
  }

  static std::vector<TextSection>* english_;
};

std::vector<TextSection>* ShippedLanguageFile::english_ = nullptr;

TEST_P(ShippedLanguageFile, IsUtf8WithByteOrderMark) {
  const std::vector<std::uint8_t> bytes = ShippedFileBytes(GetParam());
  // Must stop the test on a shorter file, because the next check reads three bytes.
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3),
            (std::vector<std::uint8_t>{0xEF, 0xBB, 0xBF}));
  // The mark is itself valid UTF-8, so the whole file can be checked.
  EXPECT_FALSE(FirstInvalidUtf8(std::string(bytes.begin(), bytes.end())));
}

TEST_P(ShippedLanguageFile, TranslatesEveryEnglishTextKeepingItsMarks) {
  const LanguageDocument file = LanguageDocument::Parse(ShippedFileBytes(GetParam()));
  for (const TextSection& section : *english_) {
    for (const TextEntry& english : section.entries) {
      SCOPED_TRACE(ToUtf8(section.name + u" " + english.key));
      const std::optional<std::u16string> translation = file.Value(section.name, english.key);
      // Ends the test at the first missing text, since the checks below read the translation.
      ASSERT_TRUE(translation) << "missing";
      EXPECT_FALSE(translation->empty());
      // Compares the conversions in order, not just their number: "%s: %d" turned into "%d: %s"
      // would fail.
      EXPECT_EQ(Placeholders(*translation), Placeholders(english.text));
      EXPECT_EQ(Count(*translation, u"*|*"), Count(english.text, u"*|*"));
      EXPECT_EQ(AcceleratorCount(*translation), AcceleratorCount(english.text));
      // The file's values lose their blanks; a no-break space keeps the English text's lead.
      if (english.text.front() == u' ') {
        EXPECT_EQ(translation->front(), u'\u00A0');
      }
    }
  }
}

// The reverse of the test above: goes from the file's keys to the English ones. Both sides are
// lowered first, because lookups ignore case.
TEST_P(ShippedLanguageFile, HoldsNoKeyTheProgramLacks) {
  const LanguageDocument file = LanguageDocument::Parse(ShippedFileBytes(GetParam()));
  std::set<std::u16string> known_sections;
  for (const TextSection& section : *english_) {
    known_sections.insert(AsciiLower(section.name));
    std::set<std::u16string> keys;
    for (const TextEntry& entry : section.entries) keys.insert(AsciiLower(entry.key));
    for (const auto& [key, value] : file.Section(section.name))
      EXPECT_TRUE(keys.contains(AsciiLower(key))) << ToUtf8(section.name + u" " + key);
  }
  // A misspelt section would hide every key in it.
  std::ifstream stream(ShippedFile(GetParam()));
  for (std::string line; std::getline(stream, line);) {
    if (line.starts_with("[")) {
      // The length leaves out both brackets: in "[Misc]" the closing one is at 5, so four
      // characters are taken from 1.
      const std::u16string name = FromUtf8(line.substr(1, line.find(']') - 1));
      EXPECT_TRUE(known_sections.contains(AsciiLower(name))) << line;
    }
  }
}

TEST_P(ShippedLanguageFile, GivesEachAcceleratorOnceInAWindowAndOnceInAMenu) {
  const LanguageDocument file = LanguageDocument::Parse(ShippedFileBytes(GetParam()));
  for (const TextSection& section : *english_) {
    // Starts afresh for each section and keeps menu entries apart from the rest, so a window and
    // its menu may share a letter.
    std::map<bool, std::map<char16_t, std::u16string>> taken;  // in a menu?
    for (const TextEntry& english : section.entries) {
      // A missing translation counts as having no accelerator here; the test for missing texts
      // reports it.
      const char16_t letter = Accelerator(file.Value(section.name, english.key).value_or(u""));
      if (letter == 0) continue;
      const bool in_menu = english.key.find(u"_Menu") != std::u16string::npos;
      // emplace leaves an earlier entry in place, so on a clash at->second is the key that took
      // the letter first.
      const auto [at, fresh] = taken[in_menu].emplace(letter, english.key);
      EXPECT_TRUE(fresh) << ToUtf8(english.key + u" and " + at->second);
    }
  }
}

// The language code is the test's name, so a failure shows which file is at fault.
INSTANTIATE_TEST_SUITE_P(Files, ShippedLanguageFile, ::testing::ValuesIn(ShippedLanguages()),
                         [](const auto& test) { return test.param; });

// The tests above run only for the languages listed, so one dropping out of the list would go
// unnoticed without this.
TEST(ShippedLanguages, AreGermanFrenchAndSpanish) {
  EXPECT_EQ(ShippedLanguages(), (std::vector<std::string>{"de", "es", "fr"}));
}

}  // namespace
}  // namespace stampwise::testing
