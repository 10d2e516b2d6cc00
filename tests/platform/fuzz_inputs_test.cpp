// Every seed of the platform layer's fuzz targets (on POSIX its backend's too), and every input
// they once crashed on, replayed.
#include <gtest/gtest.h>

#include <vector>

#include "fuzz/replay.h"
#include "platform/fuzz_inputs.h"
#ifndef _WIN32
#include "platform/posix/fuzz_inputs.h"
#endif

namespace stampwise {
namespace {

TEST(FuzzRegressions, SavedInputsRunCleanly) {
  const std::span<const testing::FuzzTarget> portable = testing::PlatformFuzzTargets();
  std::vector<testing::FuzzTarget> targets(portable.begin(), portable.end());
#ifndef _WIN32
  const std::span<const testing::FuzzTarget> posix = testing::PosixFuzzTargets();
  targets.insert(targets.end(), posix.begin(), posix.end());
#endif
  const testing::ReplayCounts replayed =
      testing::ReplaySavedInputs(targets, STAMPWISE_FUZZ_SEEDS, STAMPWISE_FUZZ_REGRESSIONS);
  EXPECT_GT(replayed.seeds, 0);
  EXPECT_GT(replayed.regressions, 0);
}

}  // namespace
}  // namespace stampwise
