// Every seed of the container fuzz targets and every input one of them once crashed on, replayed
// through the same steps.
#include <gtest/gtest.h>

#include "fuzz/replay.h"
#include "photo/formats/fuzz_inputs.h"

namespace stampwise {
namespace {

TEST(FormatFuzzRegressions, SeedsAndSavedInputsRunCleanly) {
  const testing::ReplayCounts replayed = testing::ReplaySavedInputs(
      testing::PhotoFormatFuzzTargets(), STAMPWISE_FUZZ_SEEDS, STAMPWISE_FUZZ_REGRESSIONS);
  EXPECT_GT(replayed.seeds, 0);
}

}  // namespace
}  // namespace stampwise
