#include "engine/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace stampwise {

namespace {

constexpr std::uint64_t kHalf = 32;
constexpr std::uint64_t kLowMask = (std::uint64_t{1} << kHalf) - 1;
// Nothing may start and the workers leave.
constexpr std::uint64_t kStopped = std::numeric_limits<std::uint64_t>::max();
// The window is freed a quarter at a time: one wake-up per batch of reads rather than per read.
constexpr std::size_t kRaiseSteps = 4;
// What the consumer sleeps for in Finish: the last read in flight.
constexpr std::size_t kAllFinished = SIZE_MAX - 1;
constexpr std::size_t kNothing = SIZE_MAX;
// A read of a local disk takes microseconds, one through a share a round trip or more; reading
// ahead starts above the first and stops well below it.
constexpr std::int64_t kSlowReadNanoseconds = 100'000;
constexpr std::int64_t kQuickReadNanoseconds = kSlowReadNanoseconds / 4;
constexpr std::int64_t kAverageWeight = 8;  // a new read counts for one eighth

constexpr std::uint64_t Claims(std::uint64_t next, std::uint64_t limit) {
  return (limit << kHalf) | next;
}
constexpr std::uint64_t NextOf(std::uint64_t claims) { return claims & kLowMask; }
constexpr std::uint64_t LimitOf(std::uint64_t claims) { return claims >> kHalf; }

}  // namespace

ReadAheadPool::ReadAheadPool(std::size_t threads, std::size_t window, bool always)
    : threads_(threads),
      always_(always),
      window_(std::max<std::size_t>(window, 1)),
      raise_step_(std::max<std::size_t>(window_ / kRaiseSteps, 1)),
      finished_(std::make_unique<std::atomic<std::size_t>[]>(window_)) {}

bool ReadAheadPool::ReadsAhead() {
  const std::int64_t average = read_nanoseconds_.load(std::memory_order_relaxed);
  if (threads_ == 0) return false;
  if (!ahead_ && (always_ || average > kSlowReadNanoseconds)) {
    ahead_ = true;
    if (workers_.empty()) {
      workers_.reserve(threads_);
      for (std::size_t i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
    }
  } else if (ahead_ && !always_ && average < kQuickReadNanoseconds) {
    ahead_ = false;
  }
  return ahead_;
}

ReadAheadPool::~ReadAheadPool() {
  Finish();
  claims_.store(kStopped);
  WakeWorkers();
}

void ReadAheadPool::WakeWorkers() {
  if (sleepers_.load() == 0) return;
  // Taking the lock orders this after a sleeper's check of claims_.
  { const std::lock_guard lock(sleep_); }
  workers_wake_.notify_all();
}

void ReadAheadPool::WakeConsumer(std::size_t want) {
  if (awaited_.load() != want) return;
  { const std::lock_guard lock(sleep_); }
  consumer_wakes_.notify_one();
}

void ReadAheadPool::Start(std::size_t count, std::function<void(std::size_t)> read) {
  Finish();
  read_ = std::move(read);
  count_ = std::min<std::size_t>(count, kLowMask);
  for (std::size_t slot = 0; slot < window_; ++slot) finished_[slot].store(0);
  claims_.store(Claims(0, ReadsAhead() ? std::min(count_, window_) : 0));
  WakeWorkers();
}

bool ReadAheadPool::Claim(std::uint64_t& claims, std::size_t index) {
  return NextOf(claims) == index && index < LimitOf(claims) &&
         claims_.compare_exchange_strong(claims, claims + 1);
}

bool ReadAheadPool::ClaimOwn(std::uint64_t& claims, std::size_t index) {
  // Past the limit too: the workers are not to see it.
  const std::uint64_t limit = std::max<std::uint64_t>(LimitOf(claims), index + 1);
  return claims != kStopped && NextOf(claims) == index &&
         claims_.compare_exchange_strong(claims, Claims(index + 1, limit));
}

void ReadAheadPool::Read(std::size_t index) {
  const auto start = std::chrono::steady_clock::now();
  read_(index);
  const auto took =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  // Threads may race here: the average is a hint, any of their values will do.
  const std::int64_t average = read_nanoseconds_.load(std::memory_order_relaxed);
  read_nanoseconds_.store(average + (took - average) / kAverageWeight, std::memory_order_relaxed);
  std::atomic<std::size_t>& finished = finished_[index % window_];
  finished.store(index + 1);
  WakeConsumer(index);
}

void ReadAheadPool::Await(std::size_t index) {
  std::uint64_t claims = claims_.load();
  // Free the window up to index + window in steps, waking the sleepers once per step.
  const std::size_t wanted = std::min(count_, index + window_);
  while (ReadsAhead() && claims != kStopped && LimitOf(claims) < wanted &&
         (wanted - LimitOf(claims) >= raise_step_ || wanted == count_)) {
    const std::uint64_t raised = Claims(NextOf(claims), wanted);
    if (claims_.compare_exchange_weak(claims, raised)) {
      claims = raised;
      WakeWorkers();
      break;
    }
  }
  std::atomic<std::size_t>& finished = finished_[index % window_];
  if (finished.load() == index + 1) return;
  // No thread has it yet: reading it here is sooner than waiting for one.
  if (ClaimOwn(claims, index)) {
    Read(index);
    return;
  }
  std::unique_lock lock(sleep_);
  awaited_.store(index);
  consumer_wakes_.wait(lock, [&] { return finished.load() == index + 1; });
  awaited_.store(kNothing);
}

void ReadAheadPool::Finish() {
  std::uint64_t claims = claims_.load();
  while (claims != kStopped &&
         !claims_.compare_exchange_weak(claims, Claims(NextOf(claims), NextOf(claims)))) {
  }
  {
    std::unique_lock lock(sleep_);
    awaited_.store(kAllFinished);
    consumer_wakes_.wait(lock, [&] { return in_flight_.load() == 0; });
    awaited_.store(kNothing);
  }
  read_ = nullptr;
}

void ReadAheadPool::Work() {
  for (;;) {
    std::uint64_t claims = claims_.load();
    if (claims == kStopped) return;
    if (NextOf(claims) < LimitOf(claims)) {
      in_flight_.fetch_add(1);
      claims = claims_.load();
      const std::size_t index = NextOf(claims);
      if (Claim(claims, index)) Read(index);
      if (in_flight_.fetch_sub(1) == 1) WakeConsumer(kAllFinished);
      continue;
    }
    std::unique_lock lock(sleep_);
    sleepers_.fetch_add(1);
    workers_wake_.wait(lock, [&] { return claims_.load() != claims; });
    sleepers_.fetch_sub(1);
  }
}

}  // namespace stampwise
