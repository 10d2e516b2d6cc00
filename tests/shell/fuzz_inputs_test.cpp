// Every seed of the selection text fuzz target, and every input it once crashed on, replayed.
#include <gtest/gtest.h>

#include "fuzz/replay.h"
#include "shell/fuzz_inputs.h"

namespace stampwise {
namespace {

TEST(FuzzRegressions, SavedInputsRunCleanly) {
  const testing::ReplayCounts replayed = testing::ReplaySavedInputs(
      testing::ShellFuzzTargets(), STAMPWISE_FUZZ_SEEDS, STAMPWISE_FUZZ_REGRESSIONS);
  EXPECT_GT(replayed.seeds, 0);
}

}  // namespace
}  // namespace stampwise
