/*
 * Checks how a locale is read from the environment, how it becomes a list of language codes, and
 * which language file is then chosen. The three steps are tested apart, each with a table of
 * cases. The choice tests build a small installation in a temporary folder and tell the files
 * apart by a value written into each.
 */
#include "lang/language_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

// One environment and the locale it must give. A variable missing from the map is unset, which
// differs from one mapped to an empty text.
struct LocaleCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::string expected;
};

class MessagesLocaleOrder : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(MessagesLocaleOrder, TakesTheFirstVariableSetAndNotEmpty) {
  const LocaleCase& c = GetParam();
  // Answers as getenv does: null for an unset name, an empty string for a variable set to nothing.
  // The pointers stay valid because the case outlives the call.
  const auto lookup = [&c](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(MessagesLocale(lookup), c.expected);
}

// LC_ALL goes before LC_MESSAGES, and that before LANG. LC_TIME and LC_CTYPE have no say, so with
// LC_TIME=fr_FR and LANG=es_ES.UTF-8 the result is es_ES.UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessagesLocaleOrder,
    ::testing::Values(
        LocaleCase{"AllBeforeMessages",
                   {{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "es_ES"}},
                   "fr_FR.UTF-8"},
        LocaleCase{"EmptyAllSkipped",
                   {{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "es_ES"}},
                   "de_DE"},
        LocaleCase{"MessagesBeforeLang", {{"LC_MESSAGES", "C"}, {"LANG", "es_ES"}}, "C"},
        LocaleCase{"LangLast", {{"LC_TIME", "fr_FR"}, {"LANG", "es_ES.UTF-8"}}, "es_ES.UTF-8"},
        LocaleCase{"NoneSet", {{"LC_CTYPE", "de_DE"}}, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// A locale name and the codes to try, in order; an empty list means that the locale names no
// language.
struct LanguagesCase {
  const char* name;
  const char* locale;
  std::vector<std::u16string> expected;
};

class LocaleLanguageCodes : public ::testing::TestWithParam<LanguagesCase> {};

TEST_P(LocaleLanguageCodes, MostSpecificFirst) {
  EXPECT_EQ(LocaleLanguages(GetParam().locale), GetParam().expected);
}

// The codeset and the modifier are dropped, then the territory: de_AT.ISO-8859-15@euro gives
// de_AT, then de. C and POSIX give nothing. Neither do names of another shape, such as paths or an
// upper-case language; the codes become parts of file names, so "de_../../x" must not give even
// "de".
INSTANTIATE_TEST_SUITE_P(
    Cases, LocaleLanguageCodes,
    ::testing::Values(LanguagesCase{"Full", "de_DE.UTF-8", {u"de_DE", u"de"}},
                      LanguagesCase{"Modifier", "sr_RS@latin", {u"sr_RS", u"sr"}},
                      LanguagesCase{
                          "CodesetAndModifier", "de_AT.ISO-8859-15@euro", {u"de_AT", u"de"}},
                      LanguagesCase{"AreaNumber", "es_419.UTF-8", {u"es_419", u"es"}},
                      LanguagesCase{"LanguageOnly", "fr", {u"fr"}},
                      LanguagesCase{"ThreeLetters", "ast_ES.UTF-8", {u"ast_ES", u"ast"}},
                      LanguagesCase{"C", "C", {}}, LanguagesCase{"CUtf8", "C.UTF-8", {}},
                      LanguagesCase{"Posix", "POSIX", {}}, LanguagesCase{"Empty", "", {}},
                      LanguagesCase{"LocalePath", "/usr/lib/locale/de_DE", {}},
                      LanguagesCase{"Climbing", "../../etc/passwd", {}},
                      LanguagesCase{"ClimbingTerritory", "de_../../x", {}},
                      LanguagesCase{"UpperLanguage", "DE_de", {}}),
    [](const auto& test) { return std::string(test.param.name); });

// Files of an installation and a user: each says which it is.
constexpr const char* kUserFile = "config/messages.ini";
// The paths below are relative to the temporary folder. The executable's folder is prefix/bin, and
// the shipped files are found from there, either in lang/ below it or in share/ next to it.
constexpr const char* kBesideFile = "prefix/bin/messages.ini";
constexpr const char* kInstalledDe = "prefix/share/stampwise/lang/de.ini";
constexpr const char* kInstalledDeAt = "prefix/share/stampwise/lang/de_AT.ini";
constexpr const char* kBuildTreeDe = "prefix/bin/lang/de.ini";
constexpr const char* kInstalledFr = "prefix/share/stampwise/lang/fr.ini";

// The files that exist, the locale, and the one file that must be chosen from them.
struct ChoiceCase {
  const char* name;
  std::vector<const char*> files;
  const char* locale;
  const char* expected;  // null: no file
};

class LanguageFileChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Each file holds its own relative path as the value of "which", so the value read back names the
// file that was chosen.
TEST_P(LanguageFileChoice, FirstReadableFileWins) {
  const ChoiceCase& c = GetParam();
  testing::TempDir dir;
  // Made even for cases with no file in it: on POSIX a path through prefix/bin/.. resolves only if
  // bin exists.
  std::filesystem::create_directories(dir / "prefix/bin");
  for (const char* file : c.files) {
    std::filesystem::create_directories((dir / file).parent_path());
    std::ofstream(dir / file, std::ios::binary) << "[Misc]\nwhich=" << file << "\n";
  }
  const LanguagePlaces places{platform::PathFromNative((dir / "config").string()),
                              platform::PathFromNative((dir / "prefix/bin").string()), c.locale};
  const std::optional<LanguageDocument> file = FindLanguageFile(places);
  if (c.expected == nullptr) {
    EXPECT_FALSE(file);
  } else {
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Value(u"Misc", u"which"), FromUtf8(c.expected));
  }
}

// The user's file wins, then the one beside the executable, then the shipped ones. The first two
// carry no language in their names, so they are taken even with the locale C or none. Shipped
// files need a matching code: de_AT.UTF-8 takes de_AT.ini before de.ini, and es_ES.UTF-8 takes
// nothing when only de.ini is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileChoice,
    ::testing::Values(
        ChoiceCase{"NoneAnywhere", {}, "de_DE.UTF-8", nullptr},
        ChoiceCase{"ShippedByLanguage", {kInstalledDe, kInstalledFr}, "de_DE.UTF-8", kInstalledDe},
        ChoiceCase{"OtherLanguage", {kInstalledDe, kInstalledFr}, "fr_CA.UTF-8", kInstalledFr},
        ChoiceCase{"TerritoryFirst", {kInstalledDe, kInstalledDeAt}, "de_AT.UTF-8", kInstalledDeAt},
        ChoiceCase{"BuildTree", {kBuildTreeDe}, "de_DE.UTF-8", kBuildTreeDe},
        ChoiceCase{"NoFileOfTheLanguage", {kInstalledDe}, "es_ES.UTF-8", nullptr},
        ChoiceCase{"PortableLocale", {kInstalledDe}, "C.UTF-8", nullptr},
        ChoiceCase{"BesideBeforeShipped", {kInstalledDe, kBesideFile}, "de_DE.UTF-8", kBesideFile},
        ChoiceCase{"BesideWithoutLocale", {kBesideFile}, "", kBesideFile},
        ChoiceCase{
            "UserBeforeAll", {kInstalledDe, kBesideFile, kUserFile}, "de_DE.UTF-8", kUserFile},
        ChoiceCase{"UserWhateverTheLocale", {kUserFile}, "C", kUserFile}),
    [](const auto& test) { return std::string(test.param.name); });

// A plain TEST can use this suite name because the parameterized cases run under
// "Cases/LanguageFileChoice".
TEST(LanguageFileChoice, AnUnreadableFileGivesWayToTheNext) {
  testing::TempDir dir;
  // A folder where the user's file would be cannot be read as a file.
  std::filesystem::create_directories(dir / kUserFile);
  std::filesystem::create_directories(dir / "prefix/share/stampwise/lang");
  std::filesystem::create_directories(dir / "prefix/bin");
  // Only this file holds "shipped", so finding it shows that the search went on past the folder.
  std::ofstream(dir / kInstalledDe, std::ios::binary) << "[Misc]\nwhich=shipped\n";
  const LanguagePlaces places{platform::PathFromNative((dir / "config").string()),
                              platform::PathFromNative((dir / "prefix/bin").string()), "de_DE"};
  const std::optional<LanguageDocument> file = FindLanguageFile(places);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Value(u"Misc", u"which"), u"shipped");
}

}  // namespace
}  // namespace stampwise
