#include "engine/write_pool.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/journal_session.h"

namespace stampwise {

namespace {

// A stamp write of a local disk takes microseconds, one through a share a round trip or more;
// writes are issued above the first and no longer well below it.
constexpr std::int64_t kSlowWriteNanoseconds = 100'000;
constexpr std::int64_t kQuickWriteNanoseconds = kSlowWriteNanoseconds / 4;
constexpr std::int64_t kAverageWeight = 8;  // a new write counts for one eighth

}  // namespace

WritePool::WritePool(std::size_t threads, std::size_t window, bool always)
    : threads_(threads),
      window_(std::max<std::size_t>(window, 1)),
      always_(always),
      done_(window_, 0) {}

WritePool::~WritePool() {
  while (!Empty()) TakeOldest();
  {
    const std::lock_guard lock(lock_);
    stopping_ = true;
  }
  work_.notify_all();
}

bool WritePool::Issues() const {
  return threads_ > 0 && (always_ || slow_.load(std::memory_order_relaxed));
}

void WritePool::Timed(const std::function<void()>& write) {
  const auto start = std::chrono::steady_clock::now();
  write();
  const auto took =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  // Threads may race here: the average is a hint, any of their values will do.
  const std::int64_t average = write_nanoseconds_.load(std::memory_order_relaxed);
  const std::int64_t now = average + (took - average) / kAverageWeight;
  write_nanoseconds_.store(now, std::memory_order_relaxed);
  if (now > kSlowWriteNanoseconds) slow_.store(true, std::memory_order_relaxed);
  if (now < kQuickWriteNanoseconds) slow_.store(false, std::memory_order_relaxed);
}

void WritePool::WriteHere(const std::function<void()>& write) { Timed(write); }

void WritePool::Issue(std::function<void()> write, Timing timing) {
  if (workers_.empty()) {
    workers_.reserve(threads_);
    for (std::size_t i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
  }
  {
    const std::lock_guard lock(lock_);
    jobs_.push_back({issued_, std::move(write), timing});
  }
  ++issued_;
  work_.notify_one();
}

bool WritePool::TakeFinished() {
  if (Empty()) return false;
  {
    const std::lock_guard lock(lock_);
    if (done_[taken_ % window_] != taken_ + 1) return false;
  }
  ++taken_;
  return true;
}

void WritePool::TakeOldest() {
  {
    std::unique_lock lock(lock_);
    finished_.wait(lock, [&] { return done_[taken_ % window_] == taken_ + 1; });
  }
  ++taken_;
}

void WritePool::Work() {
  // Made with the first journalled write this thread makes, gone with the thread.
  const platform::JournalSession journal;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(lock_);
      work_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.timing == Timing::Timed) {
      Timed(job.write);
    } else {
      job.write();
    }
    {
      const std::lock_guard lock(lock_);
      done_[job.number % window_] = job.number + 1;
    }
    finished_.notify_one();
  }
}

}  // namespace stampwise
