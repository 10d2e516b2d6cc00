// stampwise-run of the build tree speaks the language the locale names, from the translations
// copied beside it, unless the user's own language file says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/temp_dir.h"

namespace stampwise::testing {
namespace {

// Single quotes switch off all shell expansion, so only a quote inside the text needs care: it
// closes the string, adds an escaped quote and opens a new string. For example, it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct ConsoleCase {
  const char* name;
  // Goes into the shell command unquoted so that env sees separate assignments; a value must
  // therefore hold no spaces or shell characters.
  const char* locale;     // assignments of LC_ALL, LC_MESSAGES and LANG
  const char* user_file;  // the user's messages.ini, or null
  const char* first_line;
};

class ConsoleLanguage : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleLanguage, SummaryStartsInTheChosenLanguage) {
  const ConsoleCase& c = GetParam();
  TempDir dir;
  std::ofstream(dir / "item.txt") << "x";
  std::filesystem::create_directories(dir / "config/Stampwise");
  // The folder exists in either case; only the file is left out when the case has none.
  if (c.user_file != nullptr)
    std::ofstream(dir / "config/Stampwise/messages.ini", std::ios::binary) << c.user_file;
  const std::string folder = dir.path().string();
  // The inherited locale variables are removed first, so that only the assignments of the case
  // decide the language. The configuration, state, runtime and registry paths all lead into the
  // temporary folder, which keeps the developer's own language file out of the result.
  const std::string command =
      "env -u LC_ALL -u LC_MESSAGES -u LANG " + std::string(c.locale) +
      " TZ=UTC XDG_CONFIG_HOME=" + Quoted(folder + "/config") +
      " XDG_STATE_HOME=" + Quoted(folder + "/state") + " XDG_RUNTIME_DIR=" + Quoted(folder) +
      " STAMPWISE_REGISTRY=" + Quoted(folder + "/settings.reg") + " " +
      Quoted(STAMPWISE_RUN_BINARY) + " --simulate " + Quoted(folder + "/item.txt") + " >" +
      Quoted(folder + "/out.txt") + " 2>/dev/null";
  // A failed run stops the test here, before its output is read.
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream out(dir / "out.txt");
  std::string line;
  std::getline(out, line);
  // Only the start of the line is compared. An empty output leaves the line empty and fails, as no
  // case expects an empty start.
  EXPECT_TRUE(line.starts_with(c.first_line)) << line;
}

// The cases pin the precedence LC_ALL, LC_MESSAGES, LANG. C.UTF-8 in LC_ALL gives English although
// LANG asks for German, and a language without a translation gives English too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleLanguage,
    ::testing::Values(
        ConsoleCase{"German", "LANG=de_DE.UTF-8", nullptr, "Verarbeitung gestartet: "},
        ConsoleCase{"MessagesOverLang", "LC_MESSAGES=fr_FR.UTF-8 LANG=de_DE.UTF-8", nullptr,
                    "Début du traitement : "},
        ConsoleCase{"AllOverMessages", "LC_ALL=es_ES.UTF-8 LC_MESSAGES=fr_FR.UTF-8", nullptr,
                    "Procesamiento iniciado: "},
        ConsoleCase{"PortableLocale", "LC_ALL=C.UTF-8 LANG=de_DE.UTF-8", nullptr,
                    "Processing started: "},
        ConsoleCase{"NotShipped", "LANG=ja_JP.UTF-8", nullptr, "Processing started: "},
        ConsoleCase{"UserFileFirst", "LANG=de_DE.UTF-8", "[Misc]\nMSG_GLLogStart=Los geht's:\n",
                    "Los geht's: "}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace stampwise::testing
