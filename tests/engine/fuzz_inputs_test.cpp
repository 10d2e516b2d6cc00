// Every seed of the engine's fuzz targets, and every input they once crashed on, replayed.
#include <gtest/gtest.h>

#include "engine/fuzz_inputs.h"
#include "fuzz/replay.h"

namespace stampwise {
namespace {

TEST(FuzzRegressions, SavedInputsRunCleanly) {
  const testing::ReplayCounts replayed = testing::ReplaySavedInputs(
      testing::EngineFuzzTargets(), STAMPWISE_FUZZ_SEEDS, STAMPWISE_FUZZ_REGRESSIONS);
  EXPECT_GT(replayed.regressions, 0);
}

}  // namespace
}  // namespace stampwise
