/*
 * Runs each Nautilus menu script through a real shell and checks which arguments reach the
 * launcher. A temporary directory holds a fake launcher that prints its arguments one per line
 * into a file, and the script made from its template. That file is compared as a whole, so the
 * verb, the separator and the order and spelling of the paths all count.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;

const fs::path kMenus = fs::path(STAMPWISE_SOURCE_DIR) / "data" / "menus";

struct ScriptCase {
  const char* script;
  const char* verb;
};

class NautilusScript : public ::testing::TestWithParam<ScriptCase> {};

// The script, written as the install writes it with the launcher's path, calls a stand-in
// stampwise-shell that writes down its arguments.
TEST_P(NautilusScript, PassesEverySelectedPathUntouched) {
  const testing::TempDir dir;
  const fs::path recorded = dir / "arguments";
  // The blank in the directory name makes the test fail if the script does not quote the
  // launcher's path.
  const fs::path launcher = dir / "stand-in bin" / "stampwise-shell";
  fs::create_directory(launcher.parent_path());
  {
    // The enclosing block closes the stream before the file is run; Linux refuses to execute a
    // file that is still open for writing.
    std::ofstream fake(launcher);
    fake << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << recorded.string()
         << "'\n";
  }
  fs::permissions(launcher, fs::perms::owner_all);
  const fs::path script = dir / GetParam().script;
  {
    std::ifstream in(kMenus / "nautilus" / (std::string(GetParam().script) + ".in"));
    std::stringstream text;
    text << in.rdbuf();
    std::string written = text.str();
    const std::string placeholder = "@STAMPWISE_SHELL@";
    // Replaces the first occurrence only. If the template lacks the placeholder, find gives npos
    // and replace throws, which fails the test.
    written.replace(written.find(placeholder), placeholder.size(), launcher.string());
    std::ofstream(script) << written;
  }
  fs::permissions(script, fs::perms::owner_all);
  // The single quotes stop this outer shell from splitting "a b" or expanding $HOME, so any change
  // to a path comes from the script.
  const std::string command =
      "PATH=/usr/bin:/bin '" + script.string() + "' '/x/a b.txt' '/x/-dash' '/x/$HOME'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(recorded);
  std::stringstream arguments;
  arguments << in.rdbuf();
  EXPECT_EQ(arguments.str(),
            std::string("--verb\n") + GetParam().verb + "\n--\n/x/a b.txt\n/x/-dash\n/x/$HOME\n");
}

INSTANTIATE_TEST_SUITE_P(Scripts, NautilusScript,
                         ::testing::Values(ScriptCase{"Stampwise", "0"},
                                           ScriptCase{"Stampwise - Use Current", "1"},
                                           ScriptCase{"Stampwise - Use Saved", "2"}));

}  // namespace
}  // namespace stampwise
