#include "engine/read_ahead.h"

#include <algorithm>
#include <chrono>

#include "engine/spin_watch.h"
#include "platform/process.h"

namespace stampwise {

namespace {

constexpr std::size_t kNothing = SIZE_MAX;
// A read of a local disk takes microseconds, one through a share a round trip or more. With a
// single core, reading ahead helps only the second kind: it starts above the first and stops
// well below it.
constexpr std::int64_t kSlowReadNanoseconds = 100'000;
constexpr std::int64_t kQuickReadNanoseconds = kSlowReadNanoseconds / 4;
constexpr std::int64_t kAverageWeight = 8;  // a new read counts for one eighth
// A claim takes about this long to read, so that its hand-over (a lock, maybe a wake-up, a few
// microseconds) stays small against it; a round trip is claimed alone.
constexpr std::int64_t kClaimNanoseconds = 32'000;
// Reads of tens of microseconds (a photo's head) are still claimed several at once: claimed one
// by one, each claim would cost the one who waits a wake-up, about as long as the read.
constexpr std::int64_t kFewestQuickReadsPerClaim = 8;
// The one who waits for a quick read spins for about this many reads before it sleeps, and
// never longer than kLongestSpinNanoseconds.
constexpr std::int64_t kSpinReads = 4;
constexpr std::int64_t kLongestSpinNanoseconds = 40'000;
// The window holds at least this many claims, so that several threads read at once.
constexpr std::size_t kClaimsInWindow = 4;
// Quick reads keep up with the run on two threads (ReadAheadPool::kQuickClaimsInFlight); a round
// trip needs them all. A run that only reads goes faster with up to eight on half the cores, its
// threads watching for work; one that writes goes slower, its writes meeting the reads in the
// same folders.
constexpr std::size_t kMostQuickClaimsInFlightOfReadsOnly = 8;
// A thread out of quick reads watches this long for more before it sleeps: longer than the run
// takes between two folders' files.
constexpr std::chrono::microseconds kIdleWatch{400};
// The lock is tried this many times before a thread waits for it: it is held for a few
// instructions at a time.
constexpr int kLockTries = 200;

std::size_t QuickClaimsInFlight(bool reads_only, unsigned processors) {
  if (!reads_only) return ReadAheadPool::kQuickClaimsInFlight;
  return std::clamp<std::size_t>(processors / 2, ReadAheadPool::kQuickClaimsInFlight,
                                 kMostQuickClaimsInFlightOfReadsOnly);
}

}  // namespace

ReadAheadPool::ReadAheadPool(std::size_t threads, std::size_t window, bool always, bool reads_only)
    : threads_(threads),
      always_(always),
      processors_(platform::UsableProcessors()),
      second_core_(processors_ > 1),
      quick_claims_in_flight_(QuickClaimsInFlight(reads_only, processors_)),
      watches_idle_(reads_only && processors_ > quick_claims_in_flight_ + 1),
      window_(std::max(window, kMinWindow)),
      finished_(std::make_unique<std::atomic<std::size_t>[]>(window_)),
      awaited_(kNothing) {}

ReadAheadPool::~ReadAheadPool() {
  Finish();
  {
    const std::lock_guard lock(lock_);
    stopped_ = true;
    NoteWork();
  }
  work_.notify_all();
}

void ReadAheadPool::Lock(std::unique_lock<std::mutex>& lock) {
  if (watches_idle_) {
    for (int i = 0; i < kLockTries; ++i) {
      if (lock.try_lock()) return;
    }
  }
  lock.lock();
}

void ReadAheadPool::NoteWork() {
  work_waiting_.store(stopped_ || (next_ < limit_ && in_flight_ < claims_in_flight_),
                      std::memory_order_release);
}

bool ReadAheadPool::Watches() const {
  return watches_idle_ && read_nanoseconds_.load(std::memory_order_relaxed) < kSlowReadNanoseconds;
}

bool ReadAheadPool::AwaitWork() const {
  return WatchFor(kIdleWatch, [&] { return work_waiting_.load(std::memory_order_acquire); });
}

void ReadAheadPool::Decide() {
  if (threads_ == 0) return;
  const std::int64_t average = read_nanoseconds_.load(std::memory_order_relaxed);
  if (always_ || second_core_ || average > kSlowReadNanoseconds) {
    ahead_ = true;
  } else if (average < kQuickReadNanoseconds) {
    ahead_ = false;
  }
  const auto quick = std::max<std::int64_t>(average, 1);
  // Until a read has been timed, one at a time: a first claim of many round trips would hold
  // the rest of the sequence back.
  const std::int64_t fewest = average < kSlowReadNanoseconds ? kFewestQuickReadsPerClaim : 1;
  batch_ = average == 0 ? 1
                        : static_cast<std::size_t>(std::clamp<std::int64_t>(
                              kClaimNanoseconds / quick, fewest,
                              static_cast<std::int64_t>(window_ / kClaimsInWindow)));
  claims_in_flight_ = static_cast<std::size_t>(std::clamp<std::int64_t>(
      quick * static_cast<std::int64_t>(threads_) / kSlowReadNanoseconds,
      static_cast<std::int64_t>(std::min(quick_claims_in_flight_, threads_)),
      static_cast<std::int64_t>(threads_)));
  // Threads start as they are needed, none beyond those that may read at once: on a local
  // disk a few that stay warm, the next claim going to one that has just read.
  while (ahead_ && workers_.size() < claims_in_flight_) workers_.emplace_back([this] { Work(); });
  NoteWork();
}

ReadAheadPool::Wakes ReadAheadPool::Raise(std::size_t end) {
  raised_ = end;
  limit_ = std::max(limit_, end);
  NoteWork();
  if (next_ >= limit_ || in_flight_ >= claims_in_flight_ || sleepers_ == 0) return {};
  // As many as may claim now, all at once: woken one by another, a share's threads would
  // start a wake-up's latency apart.
  const std::size_t claims = (limit_ - next_ + batch_ - 1) / batch_;
  const std::size_t wanted = std::min(claims, claims_in_flight_ - in_flight_);
  return {wanted, wanted >= sleepers_};
}

void ReadAheadPool::Wake(Wakes wakes) {
  if (wakes.all) {
    work_.notify_all();
    return;
  }
  for (std::size_t i = 0; i < wakes.threads; ++i) work_.notify_one();
}

void ReadAheadPool::Start(std::size_t count, std::function<void(std::size_t)> read) {
  Finish();
  read_ = std::move(read);
  for (std::size_t slot = 0; slot < window_; ++slot) finished_[slot].store(0);
  Wakes wakes;
  {
    const std::lock_guard lock(lock_);
    count_ = count;
    next_ = 0;
    limit_ = 0;
    raised_ = 0;
    Decide();
    if (ahead_) wakes = Raise(std::min(count_, window_));
  }
  // Woken after the lock is left, which they take first.
  Wake(wakes);
}

void ReadAheadPool::ReadTimed(std::size_t first, std::size_t end) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t index = first; index < end; ++index) Read(index);
  const auto took =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count() /
      static_cast<std::int64_t>(end - first);
  // Threads may race here: the average is a hint, any of their values will do.
  const std::int64_t average = read_nanoseconds_.load(std::memory_order_relaxed);
  read_nanoseconds_.store(average + (took - average) / kAverageWeight, std::memory_order_relaxed);
}

void ReadAheadPool::Read(std::size_t index) {
  read_(index);
  finished_[index % window_].store(index + 1);
  if (awaited_.load() == index) {
    // Taking the lock orders this after the check of the one who is about to sleep.
    { const std::lock_guard lock(lock_); }
    done_.notify_one();
  }
}

void ReadAheadPool::Await(std::size_t index) {
  std::atomic<std::size_t>& finished = finished_[index % window_];
  if (workers_.empty()) {
    // Nobody else reads: no lock to take, unless reads turn slow.
    if (threads_ == 0 ||
        (!always_ && !second_core_ &&
         read_nanoseconds_.load(std::memory_order_relaxed) <= kSlowReadNanoseconds)) {
      next_ = index + 1;
      ReadTimed(index, index + 1);
      return;
    }
    std::unique_lock lock(lock_, std::defer_lock);
    Lock(lock);
    Decide();
  }
  // Let the threads read up to a window ahead, a claim's worth at a time.
  const std::size_t wanted = std::min(count_, index + window_);
  if (raised_ < wanted && (wanted - raised_ >= batch_ || wanted == count_)) {
    Wakes wakes;
    {
      std::unique_lock lock(lock_, std::defer_lock);
      Lock(lock);
      Decide();
      if (ahead_) wakes = Raise(wanted);
    }
    Wake(wakes);
  }
  if (finished.load() == index + 1) return;
  std::unique_lock lock(lock_, std::defer_lock);
  Lock(lock);
  if (next_ == index) {
    // No thread has it yet: reading it here is sooner than waiting for one.
    next_ = index + 1;
    limit_ = std::max(limit_, next_);
    NoteWork();
    lock.unlock();
    ReadTimed(index, index + 1);
    return;
  }
  lock.unlock();
  // A thread reads it now: on a quick disk it is there within a few reads, sooner than a sleep
  // and a wake-up would take.
  if (AwaitQuickly(finished, index)) return;
  lock.lock();
  awaited_.store(index);
  done_.wait(lock, [&] { return finished.load() == index + 1; });
  awaited_.store(kNothing);
}

bool ReadAheadPool::AwaitQuickly(const std::atomic<std::size_t>& finished,
                                 std::size_t index) const {
  const std::int64_t average = read_nanoseconds_.load(std::memory_order_relaxed);
  if (average > kLongestSpinNanoseconds / kSpinReads) return false;
  return WatchFor(std::chrono::nanoseconds(average * kSpinReads),
                  [&] { return finished.load(std::memory_order_acquire) == index + 1; });
}

void ReadAheadPool::Finish() {
  {
    std::unique_lock lock(lock_);
    limit_ = next_;
    NoteWork();
    finishing_ = true;
    done_.wait(lock, [&] { return in_flight_ == 0; });
    finishing_ = false;
  }
  read_ = nullptr;
}

void ReadAheadPool::Work() {
  std::unique_lock lock(lock_);
  bool watched = false;  // this idle spell was watched through, and nothing came
  for (;;) {
    if (stopped_) return;
    if (next_ < limit_ && in_flight_ < claims_in_flight_) {
      watched = false;
      const std::size_t first = next_;
      next_ = std::min(limit_, first + batch_);
      const std::size_t end = next_;
      ++in_flight_;
      NoteWork();
      const bool more = next_ < limit_ && sleepers_ > 0 && in_flight_ < claims_in_flight_;
      lock.unlock();
      if (more) work_.notify_one();
      ReadTimed(first, end);
      Lock(lock);
      --in_flight_;
      NoteWork();
      if (in_flight_ == 0 && finishing_) done_.notify_one();
      continue;
    }
    if (!watched && Watches()) {
      // Not counted among the sleepers, so nobody wakes it: it sees the work itself.
      lock.unlock();
      watched = !AwaitWork();
      Lock(lock);
      continue;
    }
    watched = false;
    ++sleepers_;
    work_.wait(lock);
    --sleepers_;
  }
}

}  // namespace stampwise
