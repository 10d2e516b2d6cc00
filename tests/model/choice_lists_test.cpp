/*
 * Checks the codes, order and texts of the choice lists, in English and with a language file. The
 * lists and the language file are state shared by the whole process, and the texts are looked up
 * while the lists are built. Each change of language must therefore be followed by
 * BuildChoiceLists before Choices is read. The fixture does this before and after every test, so
 * the tests can run in any order.
 */
#include "model/choice_lists.h"

#include <gtest/gtest.h>

#include "lang/language_file.h"

namespace stampwise {
namespace {

// Keeps the list order, so one vector comparison checks the values, their number and their
// sequence.
std::vector<std::int32_t> Codes(const ChoiceList& list) {
  std::vector<std::int32_t> codes;
  for (const ChoiceEntry& entry : list) codes.push_back(entry.code);
  return codes;
}

std::vector<std::u16string> Texts(const ChoiceList& list) {
  std::vector<std::u16string> texts;
  for (const ChoiceEntry& entry : list) texts.push_back(entry.text);
  return texts;
}

class ChoiceListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears whatever language other code in the same process may have left behind, so the tests
    // start from the English defaults.
    SetLanguageFile(std::nullopt);
    BuildChoiceLists();
  }
  void TearDown() override {
    SetLanguageFile(std::nullopt);
    // Clearing the language file is not enough: the lists must be rebuilt to drop the translated
    // texts of the last test.
    BuildChoiceLists();
  }
};

TEST_F(ChoiceListsTest, CodesInListOrder) {
  const ChoiceLists& lists = Choices();
  // Files and folders share one range of codes. Codes 1 to 8 occur only for files, 9 to 14, 17 and
  // 18 only for folders, while 0, 15, 16 and 19 are in both lists. A position is thus no
  // substitute for a code: the tenth file entry has code 15.
  EXPECT_EQ(Codes(lists.FileDateSourceList),
            (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 19}));
  EXPECT_EQ(Codes(lists.FolderDateSourceList),
            (std::vector<std::int32_t>{0, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(Codes(lists.FileNameCaseList),
            (std::vector<std::int32_t>{0, 30, 31, 32, 33, 34, 35, 36, 37, 38}));
  // The folder list holds the cases that change the name alone. The file codes come in threes of
  // name, extension and both, so the folder list takes the first of each three: 30, 33 and 36.
  EXPECT_EQ(Codes(lists.FolderNameCaseList), (std::vector<std::int32_t>{0, 30, 33, 36}));
  // The codes run in threes of between, before and after: 50 to 52 for created, 53 to 55 for
  // modified and 56 to 58 for accessed. Unlike the lists above, the filter and unit lists have no
  // entry with code 0.
  EXPECT_EQ(Codes(lists.DateFilterList),
            (std::vector<std::int32_t>{50, 51, 52, 53, 54, 55, 56, 57, 58}));
  EXPECT_EQ(Codes(lists.SizeFilterList), (std::vector<std::int32_t>{70, 71, 72}));
  EXPECT_EQ(Codes(lists.SizeUnitList), (std::vector<std::int32_t>{80, 81, 82}));
}

TEST_F(ChoiceListsTest, EnglishTextsWithoutLanguageFile) {
  const ChoiceLists& lists = Choices();
  // The texts stand in the same order as the codes in the test above, so the two tests together
  // tie each text to its code. Here the last text, about the file name, belongs to code 19.
  EXPECT_EQ(Texts(lists.FileDateSourceList),
            (std::vector<std::u16string>{
                u"No changes", u"Created value from File tab", u"Modified value from File tab",
                u"Accessed value from File tab", u"Picture value from Photo tab",
                u"Created date and time from file", u"Modified date and time from file",
                u"Accessed date and time from file", u"Picture date and time from JPEG",
                u"Add/Subtract offset values", u"Randomize date and time",
                u"Date and time from the file name"}));
  // Entries with a code that the file list also has, such as 15 for the offset values, carry the
  // same text there.
  EXPECT_EQ(
      Texts(lists.FolderDateSourceList),
      (std::vector<std::u16string>{
          u"No changes", u"Created value from Folder tab", u"Modified value from Folder tab",
          u"Accessed value from Folder tab", u"Created date and time from folder",
          u"Modified date and time from folder", u"Accessed date and time from folder",
          u"Add/Subtract offset values", u"Randomize date and time", u"Redate with newest file",
          u"Redate with oldest file", u"Date and time from the file name"}));
  EXPECT_EQ(Texts(lists.FileNameCaseList),
            (std::vector<std::u16string>{u"No changes", u"Name UPPERCASE", u"Extension UPPERCASE",
                                         u"Name and extension UPPERCASE", u"Name LOWERCASE",
                                         u"Extension LOWERCASE", u"Name and extension LOWERCASE",
                                         u"Name CAPITALIZATION", u"Extension CAPITALIZATION",
                                         u"Name and extension CAPITALIZATION"}));
  EXPECT_EQ(Texts(lists.FolderNameCaseList),
            (std::vector<std::u16string>{u"No changes", u"Name UPPERCASE", u"Name LOWERCASE",
                                         u"Name CAPITALIZATION"}));
  EXPECT_EQ(
      Texts(lists.DateFilterList),
      (std::vector<std::u16string>{u"Created between", u"Created before", u"Created after",
                                   u"Modified between", u"Modified before", u"Modified after",
                                   u"Accessed between", u"Accessed before", u"Accessed after"}));
  EXPECT_EQ(Texts(lists.SizeFilterList),
            (std::vector<std::u16string>{u"Size between", u"Size smaller", u"Size greater"}));
  EXPECT_EQ(Texts(lists.SizeUnitList),
            (std::vector<std::u16string>{u"Bytes", u"KBytes", u"MBytes"}));
}

TEST_F(ChoiceListsTest, FolderNameCasesMeanWhatTheFileCodesMean) {
  const ChoiceLists& lists = Choices();
  for (const ChoiceEntry& folder : lists.FolderNameCaseList) {
    // Entries are matched by code because their positions differ: code 33 is at index 2 for
    // folders but at index 4 for files.
    const auto same =
        std::find_if(lists.FileNameCaseList.begin(), lists.FileNameCaseList.end(),
                     [&](const ChoiceEntry& file) { return file.code == folder.code; });
    // Has to be an ASSERT, as the next line would otherwise dereference the end iterator.
    ASSERT_NE(same, lists.FileNameCaseList.end());
    EXPECT_EQ(same->text, folder.text);
  }
}

TEST_F(ChoiceListsTest, TextsComeFromTheLanguageFileWhenBuilt) {
  SetLanguageFile(LanguageDocument::Parse(
      std::u16string_view(u"[Misc]\nMSG_GLNoChanges=Aucun changement\nMSG_GLUnitKBytes=Ko\n")));
  // SetUp has already built the lists in English, so they must be built again to pick up the new
  // texts.
  BuildChoiceLists();
  const ChoiceLists& lists = Choices();
  // One message key supplies the first entry of both the file and the folder lists.
  EXPECT_EQ(lists.FileDateSourceList.front().text, u"Aucun changement");
  EXPECT_EQ(lists.FolderNameCaseList.front().text, u"Aucun changement");
  EXPECT_EQ(lists.SizeUnitList[1].text, u"Ko");
  // A translation replaces the text only; the code stays the same in every language.
  EXPECT_EQ(lists.SizeUnitList[1].code, 81);
  // The language file has no key for this unit, so the English default remains.
  EXPECT_EQ(lists.SizeUnitList[2].text, u"MBytes");
}

}  // namespace
}  // namespace stampwise
