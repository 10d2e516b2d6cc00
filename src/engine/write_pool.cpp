#include "engine/write_pool.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/read_ahead.h"
#include "engine/spin_watch.h"
#include "platform/journal_session.h"
#include "platform/process.h"

namespace stampwise {

namespace {

// A stamp write of a local disk takes microseconds, one through a share a round trip or more;
// writes are issued above the first and no longer well below it.
constexpr std::int64_t kSlowWriteNanoseconds = 100'000;
constexpr std::int64_t kQuickWriteNanoseconds = kSlowWriteNanoseconds / 4;
constexpr std::int64_t kAverageWeight = 8;  // a new write counts for one eighth
// Quick writes go to this many threads that watch for them; more met in the same folders' locks.
constexpr std::size_t kWatchingThreads = 2;
// A watching thread out of writes watches this long before it sleeps: longer than the run takes
// between two folders' files.
constexpr std::chrono::microseconds kIdleWatch{400};
// The caller watches this long for the write it waits for: a few quick writes.
constexpr std::chrono::microseconds kTakeWatch{100};

}  // namespace

WritePool::WritePool(std::size_t threads, std::size_t window, bool always)
    : threads_(threads),
      window_(std::max<std::size_t>(window, 1)),
      always_(always),
      // A processor for the caller, the reads of a run that writes and each watching writer.
      watches_(platform::UsableProcessors() >
               1 + ReadAheadPool::kQuickClaimsInFlight + kWatchingThreads),
      jobs_(window_),
      done_(std::make_unique<std::atomic<std::uint64_t>[]>(window_)) {}

WritePool::~WritePool() {
  while (!Empty()) TakeOldest();
  {
    const std::lock_guard lock(lock_);
    stopping_ = true;
    work_waiting_.store(true);
  }
  work_.notify_all();
}

bool WritePool::Quick() const {
  return write_nanoseconds_.load(std::memory_order_relaxed) < kSlowWriteNanoseconds;
}

bool WritePool::Issues() const {
  return threads_ > 0 && (always_ || watches_ || slow_.load(std::memory_order_relaxed));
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

void WritePool::StartThreads() {
  const bool few = watches_ && !slow_.load(std::memory_order_relaxed);
  const std::size_t wanted = few ? std::min(threads_, kWatchingThreads) : threads_;
  if (workers_.size() >= wanted) return;
  workers_.reserve(threads_);
  while (workers_.size() < wanted) {
    const bool watches = watches_ && workers_.size() < kWatchingThreads;
    workers_.emplace_back([this, watches] { Work(watches); });
  }
}

void WritePool::Issue(std::function<void()> write, Timing timing) {
  StartThreads();
  // The slot's write before was taken: no thread reads the slot until it is published.
  jobs_[issued_ % window_] = {std::move(write), timing};
  ++issued_;
  bool wake = false;
  {
    const std::lock_guard lock(lock_);
    published_ = issued_;
    work_waiting_.store(true, std::memory_order_release);
    wake = sleepers_ > 0;
  }
  if (wake) work_.notify_one();
}

void WritePool::Take() {
  jobs_[taken_ % window_].write = nullptr;
  ++taken_;
}

bool WritePool::TakeFinished() {
  if (Empty()) return false;
  if (done_[taken_ % window_].load(std::memory_order_acquire) != taken_ + 1) return false;
  Take();
  return true;
}

void WritePool::TakeOldest() {
  const std::atomic<std::uint64_t>& done = done_[taken_ % window_];
  const std::uint64_t wanted = taken_ + 1;
  const auto finished = [&] { return done.load() == wanted; };
  if (!(watches_ && Quick() && WatchFor(kTakeWatch, finished))) {
    std::unique_lock lock(lock_);
    // Set before the check, and the thread's store before its look at it: one of the two sees
    // the other.
    caller_sleeps_.store(true);
    finished_.wait(lock, finished);
    caller_sleeps_.store(false);
  }
  Take();
}

void WritePool::Work(bool watches) {
  // Made with the first journalled write this thread makes, gone with the thread.
  const platform::JournalSession journal;
  bool watched = false;  // this idle spell was watched through, and nothing came
  for (;;) {
    std::uint64_t number = 0;
    {
      std::unique_lock lock(lock_);
      while (!stopping_ && started_ == published_) {
        if (watches && !watched && Quick()) {
          // Not counted among the sleepers, so nobody wakes it: it sees the write itself.
          lock.unlock();
          watched =
              !WatchFor(kIdleWatch, [&] { return work_waiting_.load(std::memory_order_acquire); });
          lock.lock();
          continue;
        }
        watched = false;
        ++sleepers_;
        work_.wait(lock);
        --sleepers_;
      }
      if (started_ == published_) return;
      watched = false;
      number = started_++;
      work_waiting_.store(stopping_ || started_ < published_, std::memory_order_release);
    }
    const Job& job = jobs_[number % window_];
    if (job.timing == Timing::Timed) {
      Timed(job.write);
    } else {
      job.write();
    }
    done_[number % window_].store(number + 1);
    if (caller_sleeps_.load()) {
      // Taking the lock orders this after the caller's check before it sleeps.
      { const std::lock_guard lock(lock_); }
      finished_.notify_one();
    }
  }
}

}  // namespace stampwise
