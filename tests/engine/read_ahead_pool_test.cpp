#include "engine/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace stampwise {
namespace {

constexpr std::size_t kWindow = 8;
constexpr std::size_t kCount = 5000;

// Each read made once, never more than the window ahead of the one awaited, and its result
// there when awaited.
void ReadAll(ReadAheadPool& pool, std::size_t count = kCount) {
  std::vector<std::atomic<int>> reads(count);
  std::vector<std::size_t> results(pool.Window());
  std::atomic<std::size_t> awaited{0};
  std::atomic<bool> ahead_too_far{false};
  pool.Start(count, [&](std::size_t i) {
    if (i >= awaited.load() + pool.Window()) ahead_too_far = true;
    reads[i].fetch_add(1);
    results[i % pool.Window()] = i;
  });
  for (std::size_t i = 0; i < count; ++i) {
    awaited = i;
    pool.Await(i);
    ASSERT_EQ(results[i % pool.Window()], i);
  }
  pool.Finish();
  EXPECT_FALSE(ahead_too_far);
  for (const auto& made : reads) ASSERT_EQ(made.load(), 1);
}

// A pool that only reads lets idle threads watch for work before they sleep; the second
// sequence starts after they have slept.
TEST(ReadAheadPool, ReadsEachOnceInTheWindowWithAnyNumberOfThreads) {
  for (const bool reads_only : {false, true}) {
    for (const std::size_t threads : {0, 1, 3, 16}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, reads only " << reads_only);
      ReadAheadPool pool(threads, kWindow, true, reads_only);
      ReadAll(pool);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ReadAll(pool);
    }
  }
}

// Quick reads are claimed in runs: sequences shorter than a run, ending inside one, or one
// longer than the window, one after the other on the same threads.
TEST(ReadAheadPool, QuickReadsClaimedInRunsOfAnyLength) {
  for (const bool reads_only : {false, true}) {
    for (const std::size_t threads : {1, 2, 16}) {
      ReadAheadPool pool(threads, kWindow, true, reads_only);
      for (const std::size_t count : {0, 1, 2, 15, 16, 17, 33, 127, 128, 129, 1000}) {
        SCOPED_TRACE(testing::Message()
                     << threads << " threads, " << count << " reads, reads only " << reads_only);
        ReadAll(pool, count);
      }
    }
  }
}

TEST(ReadAheadPool, FinishedEarlyStartsNoMoreAndTheNextSequenceRuns) {
  ReadAheadPool pool(4, kWindow, true);
  std::atomic<std::size_t> made{0};
  pool.Start(kCount, [&](std::size_t) { made.fetch_add(1); });
  pool.Await(0);
  pool.Finish();
  const std::size_t after_finish = made.load();
  EXPECT_LE(after_finish, pool.Window());
  ReadAll(pool);
  EXPECT_EQ(made.load(), after_finish);
}

TEST(ReadAheadPool, SlowReadsAreMadeAheadByItsThreads) {
  ReadAheadPool pool(4, kWindow);
  constexpr std::size_t kSlowReads = 200;
  const std::thread::id own = std::this_thread::get_id();
  std::atomic<std::size_t> elsewhere{0};
  pool.Start(kSlowReads, [&](std::size_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (std::this_thread::get_id() != own) elsewhere.fetch_add(1);
  });
  for (std::size_t i = 0; i < kSlowReads; ++i) pool.Await(i);
  pool.Finish();
  EXPECT_GT(elsewhere.load(), kSlowReads / 2);
}

}  // namespace
}  // namespace stampwise
