/*
 * Feeds saved files to their targets inside the running test and counts them by kind. Folder names
 * tie files to targets: the regression folders are checked against the target names first, then
 * both trees are walked target by target.
 */
#include "fuzz/replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace stampwise::testing {

namespace {

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int ReplayFolder(const FuzzTarget& target, const std::filesystem::path& folder) {
  // A target without saved inputs adds zero and is no failure; the caller sees that from the
  // counts.
  if (!std::filesystem::is_directory(folder)) return 0;
  int replayed = 0;
  for (const auto& input : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(input.path().string());
    target.run(FileBytes(input.path()));
    ++replayed;
  }
  return replayed;
}

}  // namespace

ReplayCounts ReplaySavedInputs(std::span<const FuzzTarget> targets,
                               const std::filesystem::path& seeds,
                               const std::filesystem::path& regressions) {
  // The loop below visits only folders of known targets, so without this check a misspelt folder
  // would be skipped silently.
  if (std::filesystem::is_directory(regressions)) {
    for (const auto& folder : std::filesystem::directory_iterator(regressions)) {
      const std::string name = folder.path().filename().string();
      EXPECT_TRUE(std::any_of(targets.begin(), targets.end(),
                              [&](const FuzzTarget& target) { return target.name == name; }))
          << "no fuzz target named " << name;
    }
  }
  ReplayCounts counts;
  for (const FuzzTarget& target : targets) {
    counts.seeds += ReplayFolder(target, seeds / target.name);
    counts.regressions += ReplayFolder(target, regressions / target.name);
  }
  return counts;
}

}  // namespace stampwise::testing
