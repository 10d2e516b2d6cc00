#include "engine/read_ahead.h"

#include <algorithm>
#include <limits>

namespace stampwise {

namespace {

constexpr std::uint64_t kHalf = 32;
constexpr std::uint64_t kLowMask = (std::uint64_t{1} << kHalf) - 1;
// Nothing may start and the workers leave.
constexpr std::uint64_t kStopped = std::numeric_limits<std::uint64_t>::max();
// The window is freed a quarter at a time: one wake-up per batch of reads rather than per read.
constexpr std::size_t kRaiseSteps = 4;

constexpr std::uint64_t Claims(std::uint64_t next, std::uint64_t limit) {
  return (limit << kHalf) | next;
}
constexpr std::uint64_t NextOf(std::uint64_t claims) { return claims & kLowMask; }
constexpr std::uint64_t LimitOf(std::uint64_t claims) { return claims >> kHalf; }

}  // namespace

ReadAheadPool::ReadAheadPool(std::size_t threads, std::size_t window)
    : window_(std::max<std::size_t>(window, 1)),
      raise_step_(std::max<std::size_t>(window_ / kRaiseSteps, 1)),
      finished_(std::make_unique<std::atomic<std::size_t>[]>(window_)) {
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

ReadAheadPool::~ReadAheadPool() {
  Finish();
  claims_.store(kStopped);
  claims_.notify_all();
}

void ReadAheadPool::Start(std::size_t count, std::function<void(std::size_t)> read) {
  Finish();
  read_ = std::move(read);
  count_ = std::min<std::size_t>(count, kLowMask);
  for (std::size_t slot = 0; slot < window_; ++slot) finished_[slot].store(0);
  claims_.store(Claims(0, std::min(count_, window_)));
  if (sleepers_.load() > 0) claims_.notify_all();
}

bool ReadAheadPool::Claim(std::uint64_t& claims, std::size_t index) {
  return NextOf(claims) == index && index < LimitOf(claims) &&
         claims_.compare_exchange_strong(claims, claims + 1);
}

void ReadAheadPool::Read(std::size_t index) {
  read_(index);
  std::atomic<std::size_t>& finished = finished_[index % window_];
  finished.store(index + 1);
  if (awaited_.load() == index) finished.notify_one();
}

void ReadAheadPool::Await(std::size_t index) {
  std::uint64_t claims = claims_.load();
  // Free the window up to index + window in steps, waking the sleepers once per step.
  const std::size_t wanted = std::min(count_, index + window_);
  while (claims != kStopped && LimitOf(claims) < wanted &&
         (wanted - LimitOf(claims) >= raise_step_ || wanted == count_)) {
    const std::uint64_t raised = Claims(NextOf(claims), wanted);
    if (claims_.compare_exchange_weak(claims, raised)) {
      claims = raised;
      if (sleepers_.load() > 0) claims_.notify_all();
      break;
    }
  }
  std::atomic<std::size_t>& finished = finished_[index % window_];
  if (finished.load() == index + 1) return;
  // No thread has it yet: reading it here is sooner than waiting for one.
  if (Claim(claims, index)) {
    Read(index);
    return;
  }
  awaited_.store(index);
  for (std::size_t seen = finished.load(); seen != index + 1; seen = finished.load()) {
    finished.wait(seen);
  }
  awaited_.store(SIZE_MAX);
}

void ReadAheadPool::Finish() {
  std::uint64_t claims = claims_.load();
  while (claims != kStopped &&
         !claims_.compare_exchange_weak(claims, Claims(NextOf(claims), NextOf(claims)))) {
  }
  for (std::size_t busy = in_flight_.load(); busy != 0; busy = in_flight_.load()) {
    in_flight_.wait(busy);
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
      if (in_flight_.fetch_sub(1) == 1) in_flight_.notify_all();
      continue;
    }
    sleepers_.fetch_add(1);
    claims_.wait(claims);
    sleepers_.fetch_sub(1);
  }
}

}  // namespace stampwise
