#include "engine/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace stampwise {
namespace {

constexpr std::size_t kWindow = 8;
constexpr std::size_t kCount = 5000;

// Each read made once, never more than the window ahead of the one awaited, and its result
// there when awaited.
void ReadAll(ReadAheadPool& pool) {
  std::vector<std::atomic<int>> reads(kCount);
  std::vector<std::size_t> results(pool.Window());
  std::atomic<std::size_t> awaited{0};
  std::atomic<bool> ahead_too_far{false};
  pool.Start(kCount, [&](std::size_t i) {
    if (i >= awaited.load() + pool.Window()) ahead_too_far = true;
    reads[i].fetch_add(1);
    results[i % pool.Window()] = i;
  });
  for (std::size_t i = 0; i < kCount; ++i) {
    awaited = i;
    pool.Await(i);
    ASSERT_EQ(results[i % pool.Window()], i);
  }
  pool.Finish();
  EXPECT_FALSE(ahead_too_far);
  for (const auto& count : reads) ASSERT_EQ(count.load(), 1);
}

TEST(ReadAheadPool, ReadsEachOnceInTheWindowWithAnyNumberOfThreads) {
  for (const std::size_t threads : {0, 1, 3, 16}) {
    ReadAheadPool pool(threads, kWindow);
    ReadAll(pool);
    ReadAll(pool);
  }
}

TEST(ReadAheadPool, FinishedEarlyStartsNoMoreAndTheNextSequenceRuns) {
  ReadAheadPool pool(4, kWindow);
  std::atomic<std::size_t> made{0};
  pool.Start(kCount, [&](std::size_t) { made.fetch_add(1); });
  pool.Await(0);
  pool.Finish();
  const std::size_t after_finish = made.load();
  EXPECT_LE(after_finish, kWindow);
  ReadAll(pool);
  EXPECT_EQ(made.load(), after_finish);
}

}  // namespace
}  // namespace stampwise
