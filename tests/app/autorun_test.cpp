// The desktop program's STAMPWISE_AUTORUN hook, which the window benchmark drives: the real
// program, offscreen, over a file in a fresh folder with a settings file of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli_fixture.h"

namespace stampwise::testing {
namespace {

// Matches only because Run() sets TZ=UTC for the program.
constexpr time_t kNewModifiedSeconds = 981173106;  // the ModifiedValue below, in UTC

// Only the modified stamp of files is asked for.
constexpr const char* kModifiedOnly =
    "File Settings\\DateTime=1\n"
    "File Settings\\ModifiedValue=2001-02-03 04:05:06\n"
    "File Settings\\CreatedDate=0\nFile Settings\\CreatedTime=0\n"
    "File Settings\\AccessedDate=0\nFile Settings\\AccessedTime=0";

// Each test works in its own dir_, and Run() points the program at the folders and the settings
// file there through environment variables.
class AutoRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"runtime", "state", "config"})
      std::filesystem::create_directory(dir_ / folder);
    // Mode 0700, as the XDG rules ask of a runtime folder.
    std::filesystem::permissions(dir_ / "runtime", std::filesystem::perms::owner_all);
    WriteFile(File());
  }

  [[nodiscard]] std::filesystem::path File() const { return dir_ / "a.txt"; }
  [[nodiscard]] std::filesystem::path Store() const { return dir_ / "settings.reg"; }

  // Builds one shell command and returns the program's exit code. The mode goes in unquoted, so it
  // must be a plain word; paths and overrides pass through Quoted().
  int Run(const std::string& mode, const std::string& overrides) {
    const std::string root = dir_.path().string();
    const std::string command =
        "env QT_QPA_PLATFORM=offscreen TZ=UTC LC_ALL=C XDG_RUNTIME_DIR=" +
        Quoted(root + "/runtime") + " XDG_STATE_HOME=" + Quoted(root + "/state") +
        " XDG_CONFIG_HOME=" + Quoted(root + "/config") +
        " STAMPWISE_REGISTRY=" + Quoted(Store().string()) + " STAMPWISE_AUTORUN=" + mode +
        " STAMPWISE_AUTORUN_SET=" + Quoted(overrides) + " " + Quoted(STAMPWISE_WINDOW_BINARY) +
        " " + Quoted("0 " + File().string() + "|") + " >/dev/null 2>&1";
    // std::system() returns a wait status with the exit code in the second byte: exit code 2
    // arrives as 512, and 512 >> 8 is 2.
    return std::system(command.c_str()) >> 8;
  }

  [[nodiscard]] time_t Modified() const {
    // Zeroed, so that a failed stat() is reported and the function then returns 0.
    struct stat status {};
    EXPECT_EQ(::stat(File().c_str(), &status), 0);
    return status.st_mtime;
  }

  TempDir dir_;
};

TEST_F(AutoRunTest, RunsTheSelectionWithTheOverridesAndStoresNoSettings) {
  struct Case {
    const char* mode;
    int status;
    bool written;
  };
  // Both modes end with 0; only the file's stamp tells a real run from a simulated one.
  for (const Case& c : {Case{"run", 0, true}, Case{"simulate", 0, false}}) {
    SCOPED_TRACE(c.mode);
    // Written again for each case, so that the simulation does not start from the stamp the real
    // run left; an unwanted write would then go unseen.
    WriteFile(File());
    const time_t before = Modified();
    EXPECT_EQ(Run(c.mode, kModifiedOnly), c.status);
    EXPECT_EQ(Modified(), c.written ? kNewModifiedSeconds : before);
    // Searches for "DateTime" with a zero byte after each letter. The length of 16 is given
    // because a plain C string would end at the first zero.
    EXPECT_EQ(Contents(Store()).find("D\0a\0t\0e\0T\0i\0m\0e\0", 0, 16), std::string::npos)
        << "the overrides are not stored";
  }
}

TEST_F(AutoRunTest, ABadOverrideEndsWithStatusTwoBeforeAnyRun) {
  const time_t before = Modified();
  // The bad line follows valid ones, so the unchanged stamp shows that those were not applied to
  // the file either.
  EXPECT_EQ(Run("run", std::string(kModifiedOnly) + "\nFile Settings\\NoSuchValue=1"), 2);
  EXPECT_EQ(Modified(), before);
}

}  // namespace
}  // namespace stampwise::testing
