/*
 * Pins down the format of a language file: how lines, sections, keys and values are read, how
 * bytes are decoded, and how a file is loaded from a folder. The rule cases pass UTF-16 text
 * straight to Parse, so a failure there has nothing to do with decoding. The encoding cases pass
 * bytes and look up one value, and the last test goes through a real file.
 */
#include "lang/language_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

// Takes the text byte for byte, so "\xE9" stays the single byte E9 and is not encoded.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Writes the byte-order mark, then each code unit in the chosen order: U+20AC becomes AC 20 in
// little endian and 20 AC in big endian.
std::vector<std::uint8_t> Utf16(std::u16string_view text, bool big_endian) {
  std::vector<std::uint8_t> bytes =
      big_endian ? std::vector<std::uint8_t>{0xFE, 0xFF} : std::vector<std::uint8_t>{0xFF, 0xFE};
  for (const char16_t c : text) {
    const auto high = static_cast<std::uint8_t>(c >> 8);
    const auto low = static_cast<std::uint8_t>(c & 0xFF);
    bytes.push_back(big_endian ? high : low);
    bytes.push_back(big_endian ? low : high);
  }
  return bytes;
}

// A file's text, one lookup in it and the answer. No value means that the key is not found, which
// differs from a key with an empty value.
struct LookupCase {
  const char* name;
  const char16_t* file;
  const char16_t* section;
  const char16_t* key;
  std::optional<std::u16string> expected;
};

class LanguageLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LanguageLookup, FindsWhatTheFileSays) {
  const LookupCase& c = GetParam();
  // The explicit view picks the overload for decoded text, not the one for bytes.
  const LanguageDocument document = LanguageDocument::Parse(std::u16string_view(c.file));
  EXPECT_EQ(document.Value(c.section, c.key), c.expected);
}

// A line is split at its first equals sign and both halves are trimmed: "k=a=b" gives k the value
// "a=b". Names are matched without regard to case, so K=second repeats k=first, and the first one
// wins. Sections of the same name act as one, wherever they stand in the file. A line counts only
// under a section, and a lone carriage return ends a line too.
INSTANTIATE_TEST_SUITE_P(
    Rules, LanguageLookup,
    ::testing::Values(
        LookupCase{"ValueAndKeyTrimmed", u"[Misc]\r\n  MSG_GLSimulation  =   - SIM  \r\n", u"Misc",
                   u"MSG_GLSimulation", u"- SIM"},
        LookupCase{"EmptyValueIsText", u"[Misc]\nMSG_GLLogFail=\n", u"Misc", u"MSG_GLLogFail", u""},
        LookupCase{"SectionAndKeyIgnoreCase", u"[mn_form]\nmn_form.fi_readonly.caption=Lecture\n",
                   u"MN_Form", u"MN_Form.FI_ReadOnly.Caption", u"Lecture"},
        LookupCase{"SectionNameTrimmed", u"[  Misc  ]\nk=v\n", u"Misc", u"k", u"v"},
        LookupCase{"ValueKeepsLaterEquals", u"[Misc]\nk=a=b\n", u"Misc", u"k", u"a=b"},
        LookupCase{"LineBeforeAnySectionIgnored", u"k=v\n[Misc]\n", u"Misc", u"k", std::nullopt},
        LookupCase{"LineWithoutEqualsNeverMatches", u"[Misc]\nk\n", u"Misc", u"k", std::nullopt},
        LookupCase{"CommentIgnored", u"[Misc]\n;k=v\n  ; j=w\n", u"Misc", u";k", std::nullopt},
        LookupCase{"KeyOfAnotherSection", u"[Misc]\nk=v\n[Other]\n", u"Other", u"k", std::nullopt},
        LookupCase{"MissingSection", u"[Misc]\nk=v\n", u"MN_Form", u"k", std::nullopt},
        LookupCase{"FirstOfTwoEqualKeys", u"[Misc]\nk=first\nK=second\n", u"Misc", u"k", u"first"},
        LookupCase{"SectionsOfOneNameJoin", u"[Misc]\na=1\n[Other]\n[MISC]\nb=2\n", u"Misc", u"b",
                   u"2"},
        LookupCase{"BareCarriageReturns", u"[Misc]\rk=v\rj=w", u"Misc", u"j", u"w"},
        LookupCase{"UnclosedBracketIsAKeyLine", u"[Misc]\n[x=1\n", u"Misc", u"[x", u"1"},
        LookupCase{"TabsAreBlanks", u"[Misc]\n\tk\t=\tv\t\n", u"Misc", u"k", u"v"}),
    [](const auto& test) { return std::string(test.param.name); });

// The raw bytes of a file and the value that k in [Misc] must have after decoding.
struct EncodingCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::u16string expected;
};

class LanguageEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(LanguageEncoding, DecodesByByteOrderMark) {
  const LanguageDocument document = LanguageDocument::Parse(GetParam().bytes);
  EXPECT_EQ(document.Value(u"Misc", u"k"), GetParam().expected);
}

// A mark decides the encoding and is not part of the text, or [Misc] on the first line would not
// be found. Without a mark, valid UTF-8 is read as such. In the last case E9 is followed by a
// blank, which UTF-8 does not allow, so the bytes are read as Windows-1252, where 80 is the euro
// sign.
INSTANTIATE_TEST_SUITE_P(
    Encodings, LanguageEncoding,
    ::testing::Values(
        EncodingCase{"Utf16LittleEndian", Utf16(u"[Misc]\r\nk=d\u00E9j\u00E0 \u20AC\r\n", false),
                     u"d\u00E9j\u00E0 \u20AC"},
        EncodingCase{"Utf16BigEndian", Utf16(u"[Misc]\r\nk=\u65E5\u672C\r\n", true),
                     u"\u65E5\u672C"},
        EncodingCase{"Utf8WithMark", Bytes("\xEF\xBB\xBF[Misc]\nk=caf\xC3\xA9\n"), u"caf\u00E9"},
        EncodingCase{"Utf8WithoutMark", Bytes("[Misc]\nk=caf\xC3\xA9\n"), u"caf\u00E9"},
        EncodingCase{"AnsiWithoutMark", Bytes("[Misc]\nk=caf\xE9 \x80\n"), u"caf\u00E9 \u20AC"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LanguageSection, ListsKeyLinesInFileOrder) {
  // The line without an equals sign must be left out, and the section must end where [Misc]
  // begins.
  const LanguageDocument document = LanguageDocument::Parse(std::u16string_view(
      u"[FIF_Form]\nFIF_Form.Caption=Filtre\nno equals\nFIF_Form.FIF_Add.Caption = Ajouter \n"
      u"[Misc]\nx=y\n"));
  const std::vector<LanguageEntry> expected = {{u"FIF_Form.Caption", u"Filtre"},
                                               {u"FIF_Form.FIF_Add.Caption", u"Ajouter"}};
  // The section is asked for in lower case, yet the keys come back spelt as in the file.
  EXPECT_EQ(document.Section(u"fif_form"), expected);
  EXPECT_TRUE(document.Section(u"REP_Form").empty());
}

TEST(LoadLanguageFile, ReadsTheFileOfTheFolderOrNothing) {
  const testing::TempDir dir;
  const std::u16string folder = platform::PathFromNative(dir.path().string());
  // The folder exists but the file does not: no document, and the same call must find the file
  // once it is written.
  EXPECT_FALSE(LoadLanguageFile(folder, u"messages.ini"));

  std::ofstream(dir / "messages.ini", std::ios::binary) << "[Misc]\nMSG_GLLogFail=echec\n";
  const std::optional<LanguageDocument> file = LoadLanguageFile(folder, u"messages.ini");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Value(u"Misc", u"MSG_GLLogFail"), u"echec");
}

}  // namespace
}  // namespace stampwise
