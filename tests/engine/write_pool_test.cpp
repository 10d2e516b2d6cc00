#include "engine/write_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace stampwise {
namespace {

constexpr std::size_t kWindow = 8;

// Issues count writes and takes each in order, waiting when the window is full and taking what
// has finished otherwise: every write made once and finished when taken. pause(n) runs on the
// write thread before write n.
void IssueAndTake(WritePool& pool, std::size_t count, void (*pause)(std::size_t)) {
  std::vector<std::atomic<int>> made(count);
  std::size_t taken = 0;
  const auto take = [&] {
    ASSERT_EQ(made[taken].load(), 1) << "write " << taken;
    ++taken;
  };
  for (std::size_t n = 0; n < count; ++n) {
    while (pool.Full()) {
      pool.TakeOldest();
      take();
    }
    pool.Issue([&made, n, pause] {
      pause(n);
      made[n].fetch_add(1);
    });
    while (pool.TakeFinished()) take();
  }
  while (!pool.Empty()) {
    pool.TakeOldest();
    take();
  }
  EXPECT_EQ(taken, count);
}

// Quick writes, writes slow enough that the caller sleeps for them, and pauses long enough that
// idle threads stop watching and sleep, on one thread and many.
TEST(WritePool, TakesEachWriteOnceInItsOrderAfterItFinished) {
  const struct {
    const char* what;
    void (*pause)(std::size_t);
  } cases[] = {
      {"quick", [](std::size_t) {}},
      {"some slow",
       [](std::size_t n) {
         if (n % 97 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
       }},
  };
  for (const std::size_t threads : {1, 2, 16}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << c.what);
      WritePool pool(threads, kWindow);
      IssueAndTake(pool, 3000, c.pause);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      IssueAndTake(pool, 100, c.pause);
    }
  }
}

TEST(WritePool, GoneOnlyOnceItsWritesFinished) {
  std::atomic<int> made{0};
  {
    WritePool pool(4, kWindow);
    for (std::size_t n = 0; n < kWindow; ++n) {
      pool.Issue([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        made.fetch_add(1);
      });
    }
  }
  EXPECT_EQ(made.load(), static_cast<int>(kWindow));
}

// Round trips are in flight on all the threads, not only on those that watch for quick writes.
TEST(WritePool, SlowWritesSpreadOverAllItsThreads) {
  constexpr std::size_t kThreads = 8;
  WritePool pool(kThreads, kThreads);
  std::mutex lock;
  std::set<std::thread::id> writers;
  for (std::size_t n = 0; n < 20 * kThreads; ++n) {
    if (pool.Full()) pool.TakeOldest();
    pool.Issue([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const std::lock_guard held(lock);
      writers.insert(std::this_thread::get_id());
    });
  }
  while (!pool.Empty()) pool.TakeOldest();
  EXPECT_GT(writers.size(), kThreads / 2);
}

}  // namespace
}  // namespace stampwise
