#pragma once
// Replays saved inputs through their fuzz targets inside a test: the seeds of every target and
// the inputs a target once crashed on, so that ./test keeps them from coming back.
#include <filesystem>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

struct ReplayCounts {
  int seeds = 0;
  int regressions = 0;
};

// Runs every file in seeds/<name>/ and regressions/<name>/ through the target of that name and
// counts them. A folder in regressions that names none of targets fails the test.
[[nodiscard]] ReplayCounts ReplaySavedInputs(std::span<const FuzzTarget> targets,
                                             const std::filesystem::path& seeds,
                                             const std::filesystem::path& regressions);

}  // namespace stampwise::testing
