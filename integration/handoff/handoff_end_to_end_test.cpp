/*
 * Starts the launcher, or in two tests the probe by itself, as a child process and checks its exit
 * code, its standard error or the report the probe leaves. Run forks, points the child at the
 * test's own folders through environment variables and waits for that child alone. The probe may
 * still be working by then, so a test that needs its report calls ProbeReport, which rereads the
 * output file until it is complete. Each test has its own fixture, so no report carries over from
 * one to the next.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;

// An exit_code of -1 means the child did not exit by itself, for example because a signal ended
// it.
struct Outcome {
  int exit_code = -1;
  std::string errors;
};

class HandoffEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(runtime_.path() / "run");
    std::ofstream(files_ / "a.txt") << "a";
    std::ofstream(files_ / "b c.txt") << "bc";
    fs::create_directory(files_ / "d");
  }

  std::string File(const std::string& name) const { return (files_ / name).string(); }

  // Runs a program with the test's runtime folder, program choice and probe output.
  Outcome Run(const std::string& program, const std::vector<std::string>& arguments,
              const std::string& started = HANDOFF_PROBE_PATH,
              const fs::path& folder = fs::current_path()) const {
    const fs::path errors = runtime_.path() / "stderr";
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("XDG_RUNTIME_DIR", (runtime_.path() / "run").c_str(), 1);
      ::setenv("STAMPWISE_PROGRAM", started.c_str(), 1);
      ::setenv("STAMPWISE_PROBE_OUTPUT", output().c_str(), 1);
      // Opened before the chdir below, and truncated, so a second Run in one test does not see the
      // errors of the first.
      const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 2);
      // The folder changes in the child alone; the test process keeps its own. 126 tells this
      // failure from 127, a program that could not be executed.
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      // execv wants mutable pointers and a null at the end. The strings stay owned by program and
      // arguments, which outlive the call.
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
  }

  Outcome Launch(const std::vector<std::string>& arguments,
                 const fs::path& folder = fs::current_path()) const {
    return Run(STAMPWISE_SHELL_PATH, arguments, HANDOFF_PROBE_PATH, folder);
  }

  fs::path output() const { return runtime_.path() / "probe.txt"; }

  // What the program side reported, once it has finished (it may outlive the launcher).
  std::string ProbeReport() const {
    // 200 rounds of 50 ms give the probe about ten seconds. The file is opened anew each round, so
    // the text is read from its start.
    for (int round = 0; round < 200; ++round) {
      std::ifstream in(output());
      std::stringstream text;
      text << in.rdbuf();
      // The probe writes this line last, so a half-written report is never returned.
      if (text.str().ends_with("done\n")) return text.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "(no report)";
  }

  testing::TempDir runtime_;
  testing::TempDir files_;
};

TEST_F(HandoffEndToEnd, ThePlainCommandHandsOverEveryPath) {
  const auto outcome = Launch({"--no-wait", File("a.txt"), File("d"), File("b c.txt")});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
  const std::string report = ProbeReport();
  // The two files and the folder are counted apart, whatever their order on the command line.
  EXPECT_NE(report.find("verb 0\nfiles 2\nfolders 1\n"), std::string::npos) << report;
  // The line break right after "folder" also proves that the folder tab was not hidden.
  EXPECT_NE(report.find("filled\ntab folder\n"), std::string::npos) << report;
  EXPECT_NE(report.find("item " + File("b c.txt") + "\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("ended"), std::string::npos) << report;
  // Checked after the report is in, when the hand-off is over and this file must be gone.
  EXPECT_FALSE(fs::exists(runtime_.path() / "run" / "stampwise" / "SWDATA_Event"));
}

TEST_F(HandoffEndToEnd, UseCurrentHandsOverThePickedItem) {
  const auto outcome =
      Launch({"--verb", "1", "--picked", File("b c.txt"), File("a.txt"), File("b c.txt")});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
  const std::string report = ProbeReport();
  // The picked item is also in the selection and is not counted twice: files stays 2.
  EXPECT_NE(report.find("verb 1\nfiles 2\nfolders 0\npicked " + File("b c.txt") + "\nchanged 1\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("tab file (folder tab hidden)"), std::string::npos) << report;
}

TEST_F(HandoffEndToEnd, UseSavedHandsOverTheThirdCommand) {
  const auto outcome = Launch({"--verb", "2", File("d")});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
  EXPECT_NE(ProbeReport().find("verb 2\nfiles 0\nfolders 1\n"), std::string::npos);
}

TEST_F(HandoffEndToEnd, RelativePathsArriveAbsolute) {
  // The launcher runs inside the files folder, so that is what the relative paths are resolved
  // against. "d/" must also lose its trailing delimiter.
  const auto outcome = Launch({"./a.txt", "d/"}, files_.path());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
  const std::string report = ProbeReport();
  EXPECT_NE(report.find("item " + File("a.txt") + "\nitem " + File("d") + "\n"), std::string::npos)
      << report;
}

TEST_F(HandoffEndToEnd, APathWithABarIsRefusedAndNothingIsStarted) {
  // A bar closes a path in the one-parameter form used in the last test, so a path cannot hold
  // one. One such path refuses the whole selection, "a.txt" included.
  const auto outcome = Launch({File("a.txt"), File("x|y")});
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_NE(outcome.errors.find(File("x|y")), std::string::npos) << outcome.errors;
  // The probe creates this file as soon as it opens its output, so its absence shows that the
  // probe did not run.
  EXPECT_FALSE(fs::exists(output()));
}

TEST_F(HandoffEndToEnd, AProgramThatEndsWithoutAskingIsReported) {
  // /bin/true exits at once without taking the selection, and the launcher has to notice that
  // instead of waiting on.
  const auto outcome = Run(STAMPWISE_SHELL_PATH, {File("a.txt")}, "/bin/true");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.errors.find("ended before it asked for the selection"), std::string::npos)
      << outcome.errors;
}

TEST_F(HandoffEndToEnd, AProgramThatCannotStartIsReported) {
  const auto outcome = Run(STAMPWISE_SHELL_PATH, {File("a.txt")}, File("no-such-program"));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.errors.find("no-such-program"), std::string::npos) << outcome.errors;
}

TEST_F(HandoffEndToEnd, TheProgramStartedByHandOnlyShowsTheHint) {
  Run(HANDOFF_PROBE_PATH, {});
  // The whole report is compared, so a "filled" or "tab" line from the window would fail the test.
  EXPECT_EQ(ProbeReport(), "information Please right-click on files, folders or drives.\ndone\n");
}

TEST_F(HandoffEndToEnd, TheProgramTakesOneParameterAsTheSelection) {
  // The parameter is the verb, a space, then the path closed by a bar. It reaches the probe
  // without the launcher.
  Run(HANDOFF_PROBE_PATH, {"0 " + File("a.txt") + "|"});
  const std::string report = ProbeReport();
  EXPECT_NE(report.find("filled\ntab file (folder tab hidden)\nverb 0\nfiles 1\n"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace stampwise
