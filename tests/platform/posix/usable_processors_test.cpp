/*
 * Checks how the count of processors the program may keep busy is found, from the parts up to the
 * whole. It reads single cpu.max texts first, then nested groups laid out in a temporary folder,
 * and last the real count under the affinity mask of the running thread. That last test narrows
 * the mask and has to put it back before it ends.
 */
#include "platform/posix/usable_processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>
#include <optional>

#include "platform/process.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

TEST(UsableProcessors, CpuMaxRoundsTheQuotaUpToWholeProcessors) {
  // The first number is a quota and the second its period: 150000 over 100000 is 1.5 processors
  // and counts as 2, while 50000 over 100000 counts as 1. A zero, a word, a missing number or
  // trailing text means no limit, not zero processors.
  const struct {
    const char* text;
    std::optional<unsigned> processors;
  } cases[] = {
      {"max 100000\n", std::nullopt}, {"200000 100000\n", 2U},
      {"150000 100000", 2U},          {"50000 100000\n", 1U},
      {"100000", std::nullopt},       {"", std::nullopt},
      {"lots 100000", std::nullopt},  {"0 100000", std::nullopt},
      {"100000 0", std::nullopt},     {"100000 100000 x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(posix::ProcessorsOfCpuMax(c.text), c.processors) << c.text;
}

// The least limit of the group and every group above it counts; v1 hierarchies do not.
TEST(UsableProcessors, TheTightestGroupAboveTheProcessLimitsIt) {
  const testing::TempDir root;
  std::filesystem::create_directories(root / "user.slice" / "run.scope");
  const auto limit = [&](const std::filesystem::path& group, const char* text) {
    std::ofstream(root / group / "cpu.max") << text;
  };
  limit("user.slice", "300000 100000\n");
  limit("user.slice/run.scope", "max 100000\n");
  // The v1 line stands first and names a group with no folder here, so the lookup has to go on to
  // the 0:: line.
  const char* groups = "4:memory:/elsewhere\n0::/user.slice/run.scope\n";
  EXPECT_EQ(posix::CgroupProcessors(root.path(), groups), 3U);
  limit("user.slice/run.scope", "100000 100000\n");
  EXPECT_EQ(posix::CgroupProcessors(root.path(), groups), 1U);
  // The path "/" means the root folder itself, so its own cpu.max is read; half a processor rounds
  // up to 1.
  limit(".", "50000 100000\n");
  EXPECT_EQ(posix::CgroupProcessors(root.path(), "0::/\n"), 1U);
  EXPECT_EQ(posix::CgroupProcessors(root.path(), "4:memory:/user.slice\n"), std::nullopt);
  EXPECT_EQ(posix::CgroupProcessors(root.path() / "none", "0::/user.slice\n"), std::nullopt);
}

// A process bound to one processor may keep only that one busy, however many the machine has.
TEST(UsableProcessors, FollowsTheProcessorsTheThreadMayRunOn) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof(before), &before), 0);
  const unsigned usable = UsableProcessors();
  EXPECT_GE(usable, 1U);
  // An upper bound and not an equality, since a group quota may allow less than the mask.
  EXPECT_LE(usable, static_cast<unsigned>(CPU_COUNT(&before)));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(UsableProcessors(), 1U);
  // The check above does not end the test when it fails, so the old mask comes back for the tests
  // that follow.
  ASSERT_EQ(::sched_setaffinity(0, sizeof(before), &before), 0);
  EXPECT_EQ(UsableProcessors(), usable);
}

}  // namespace
}  // namespace stampwise::platform
