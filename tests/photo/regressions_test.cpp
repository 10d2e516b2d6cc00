// Every input a photo fuzz target once crashed on, replayed through the same steps.
#include <gtest/gtest.h>

#include "fuzz/replay.h"
#include "photo/fuzz_inputs.h"

namespace stampwise {
namespace {

TEST(FuzzRegressions, SavedInputsRunCleanly) {
  const testing::ReplayCounts replayed = testing::ReplaySavedInputs(
      testing::PhotoFuzzTargets(), STAMPWISE_FUZZ_SEEDS, STAMPWISE_FUZZ_REGRESSIONS);
  EXPECT_GT(replayed.regressions, 0);
}

}  // namespace
}  // namespace stampwise
