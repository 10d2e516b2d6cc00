#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "lang/language_file.h"
#include "platform/process.h"
#include "platform/text.h"

namespace stampwise {
namespace {

TEST(LoadLanguageFile, LooksBesideTheExecutable) {
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(platform::ExecutableFolder(),
            platform::PathFromNative(executable.parent_path().string()));

  // A name of its own, so that tests running at the same time never see this file.
  const std::string name = "language-" + std::to_string(std::random_device()()) + ".ini";
  const std::filesystem::path beside = executable.parent_path() / name;
  EXPECT_FALSE(LoadLanguageFile(platform::PathFromNative(name)));
  std::ofstream(beside, std::ios::binary) << "[Misc]\nk=v\n";
  const std::optional<LanguageDocument> file = LoadLanguageFile(platform::PathFromNative(name));
  std::filesystem::remove(beside);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Value(u"Misc", u"k"), u"v");
}

}  // namespace
}  // namespace stampwise
