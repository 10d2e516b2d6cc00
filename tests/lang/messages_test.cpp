/*
 * Checks the English message texts and how an installed language file replaces them. The installed
 * file and the kept texts are state of the whole process, so the fixture resets both after each
 * test. LookupMessage follows the installed file at once, while the texts from Messages() change
 * only when KeepMessageTexts runs.
 */
#include "lang/messages.h"

#include <gtest/gtest.h>

#include <set>

#include "lang/language_file.h"

namespace stampwise {
namespace {

// Each test installs the language file it needs and removes it again.
class Messages : public ::testing::Test {
 protected:
  // The order matters: the texts are kept from whatever file is installed at that moment, so the
  // file has to go first.
  void TearDown() override {
    SetLanguageFile(std::nullopt);
    KeepMessageTexts();
  }
  static void UseFile(std::u16string_view text) { SetLanguageFile(LanguageDocument::Parse(text)); }
};

TEST_F(Messages, CatalogHoldsEveryKeyOnce) {
  std::set<std::u16string_view> keys;
  for (const MessageDefault& entry : MessageCatalog()) {
    EXPECT_TRUE(entry.key.starts_with(u"MSG_GL") || entry.key.starts_with(u"MSG_FI") ||
                entry.key.starts_with(u"MSG_FO"));
    // insert reports false for a key that is already there, so a duplicate fails here and not only
    // in the count below.
    EXPECT_TRUE(keys.insert(entry.key).second);
  }
  // the 94 of the original program, MSG_GLCreatedKeptHint and MSG_GLNameDateGUI
  EXPECT_EQ(keys.size(), 96u);
}

TEST_F(Messages, WithoutFileEveryKeyGivesItsDefault) {
  for (const MessageDefault& entry : MessageCatalog()) {
    EXPECT_EQ(LookupMessage(entry.key), entry.text);
  }
  EXPECT_EQ(LookupMessage(u"MSG_GLSimulation"), u" - SIMULATION");
  EXPECT_EQ(LookupMessage(u"MSG_GLLogSummary"), u"Procesing summary:");
  EXPECT_EQ(LookupMessage(u"MSG_FISelectionHint"), u"%d files are selected");
  EXPECT_EQ(LookupMessage(u"MSG_GLLogProgress"), u"%d files processed / %d folders processed");
  EXPECT_EQ(LookupMessage(u"MSG_GLNoChanges"), u"No changes");
  // A key outside the catalog gives the default passed by the caller.
  EXPECT_EQ(LookupMessage(u"given default", u"MSG_Unknown"), u"given default");
}

// One line of [Misc] and the text that MSG_GLSimulation must then have.
struct TranslationCase {
  const char* name;
  const char16_t* value_line;
  std::u16string expected;
};

// Inherits the clean-up from Messages. WithParamInterface adds only the parameter; TestWithParam
// would bring in a second Test base.
class MessageTranslation : public Messages,
                           public ::testing::WithParamInterface<TranslationCase> {};

TEST_P(MessageTranslation, TurnsTheValueIntoTheText) {
  UseFile(u"[Misc]\n" + std::u16string(GetParam().value_line) + u"\n");
  // The default differs from the English text, so a result of "default" shows that the file gave
  // no value.
  EXPECT_EQ(LookupMessage(u"default", u"MSG_GLSimulation"), GetParam().expected);
}

// Each whole mark *|* becomes a carriage return and line feed, read from left to right: "a*|**|*b"
// holds two marks and gives two breaks. Part of a mark stays as it is. An empty value replaces the
// default with empty text.
INSTANTIATE_TEST_SUITE_P(
    Values, MessageTranslation,
    ::testing::Values(TranslationCase{"LeadingBlankIsLost", u"MSG_GLSimulation= - SIMULATION",
                                      u"- SIMULATION"},
                      TranslationCase{"EmptyValueIsEmptyText", u"MSG_GLSimulation=", u""},
                      TranslationCase{"LowerCaseKey", u"msg_glsimulation=x", u"x"},
                      TranslationCase{"TwoLines", u"MSG_GLSimulation=one*|*two", u"one\r\ntwo"},
                      TranslationCase{"BreakAtStart", u"MSG_GLSimulation=*|*one", u"\r\none"},
                      TranslationCase{"TwoBreaks", u"MSG_GLSimulation=a*|**|*b", u"a\r\n\r\nb"},
                      TranslationCase{"PartialMarkKept", u"MSG_GLSimulation=a*|b", u"a*|b"},
                      TranslationCase{"OtherKeyOnly", u"MSG_GLLogFail=x", u"default"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Messages, KeyOutsideMiscIsNotAMessage) {
  UseFile(u"[MN_Form]\nMSG_GLLogFail=x\n");
  EXPECT_EQ(LookupMessage(u"MSG_GLLogFail"), u"failed");
}

TEST_F(Messages, KeptTextsComeFromTheFileAtTheTimeTheyAreKept) {
  KeepMessageTexts();
  // The qualified name calls the function; plain Messages would mean the fixture here.
  EXPECT_EQ(stampwise::Messages().MSG_GLLogFail, u"failed");
  EXPECT_EQ(stampwise::Messages().MSG_GLSimulation, u" - SIMULATION");

  UseFile(u"[Misc]\nMSG_GLLogFail=echec\n");
  // Installing a file alone leaves the kept texts as they were.
  EXPECT_EQ(stampwise::Messages().MSG_GLLogFail, u"failed");
  KeepMessageTexts();
  EXPECT_EQ(stampwise::Messages().MSG_GLLogFail, u"echec");
  // A key that the file lacks keeps its English text.
  EXPECT_EQ(stampwise::Messages().MSG_GLLaunchHint,
            u"Please right-click on files, folders or drives.");
}

}  // namespace
}  // namespace stampwise
