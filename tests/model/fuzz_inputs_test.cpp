// Every seed of the settings model's fuzz targets, and every input they once crashed on, replayed.
#include <gtest/gtest.h>

#include "fuzz/replay.h"
#include "model/fuzz_inputs.h"

namespace stampwise {
namespace {

TEST(FuzzRegressions, SavedInputsRunCleanly) {
  const testing::ReplayCounts replayed = testing::ReplaySavedInputs(
      testing::ModelFuzzTargets(), STAMPWISE_FUZZ_SEEDS, STAMPWISE_FUZZ_REGRESSIONS);
  EXPECT_GT(replayed.seeds, 0);
}

}  // namespace
}  // namespace stampwise
