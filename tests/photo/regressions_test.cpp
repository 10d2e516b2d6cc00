// Every input a fuzz target once crashed on, replayed through the same steps.
#include <gtest/gtest.h>

#include <filesystem>

#include "composer.h"
#include "fuzz_inputs.h"

namespace stampwise {
namespace {

TEST(FuzzRegressions, SavedInputsRunCleanly) {
  const std::filesystem::path root = STAMPWISE_PHOTO_REGRESSIONS;
  int replayed = 0;
  for (const auto& folder : std::filesystem::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const auto runner = testing::RunnerFor(folder.path().filename().string());
    ASSERT_NE(runner, nullptr) << "no fuzz target named " << folder.path().filename();
    for (const auto& input : std::filesystem::directory_iterator(folder.path())) {
      SCOPED_TRACE(input.path().string());
      runner(testing::ReadFile(input.path().string()));
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace stampwise
