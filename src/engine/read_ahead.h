#pragma once
// A small pool of threads that makes the reads of a sequence ahead of the one who takes their
// results in order: the reads overlap (on a share each is a round trip), the order of use stays.
// It reads ahead only while reads take long: where they are quick (a local disk) handing them to
// another thread costs more than it saves, and the one who waits makes each itself.
// Claims and results pass through atomics, so that a local disk's short reads are not swamped
// by locking; a thread sleeps (on a condition variable, which never spins) only when there is
// nothing it may read or the result it needs is not there yet.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace stampwise {

class ReadAheadPool {
 public:
  // threads: the most that read ahead, started once reads are slow (always: from the first);
  // with none every read is made by the one who waits for it. window: how many reads may be done
  // or in flight ahead of the one awaited; the caller keeps that many results.
  ReadAheadPool(std::size_t threads, std::size_t window, bool always = false);
  ~ReadAheadPool();
  ReadAheadPool(const ReadAheadPool&) = delete;
  ReadAheadPool& operator=(const ReadAheadPool&) = delete;

  [[nodiscard]] std::size_t Window() const { return window_; }

  // Begins read(0) to read(count - 1) after finishing the sequence before. read(i) may keep its
  // result in slot i % Window(), which stays untouched until i is awaited and the next one is.
  void Start(std::size_t count, std::function<void(std::size_t)> read);
  // Returns once read(index) has finished; indices are awaited in order, from 0.
  void Await(std::size_t index);
  // Starts no more reads and waits for those in flight.
  void Finish();

 private:
  void Work();
  // Whether reads now take long enough to be made ahead; starts the threads the first time.
  bool ReadsAhead();
  // Takes read index if it is the next one and may start; true when it did.
  bool Claim(std::uint64_t& claims, std::size_t index);
  // The same for the consumer, which may read beyond the limit.
  bool ClaimOwn(std::uint64_t& claims, std::size_t index);
  void Read(std::size_t index);
  // After claims_ changed: wakes the workers that sleep for want of a read to start.
  void WakeWorkers();
  // Wakes the consumer if it sleeps for want.
  void WakeConsumer(std::size_t want);

  const std::size_t threads_;
  const bool always_;
  const std::size_t window_;
  const std::size_t raise_step_;  // the consumer frees the window in steps of this many reads
  std::function<void(std::size_t)> read_;
  bool ahead_ = false;
  std::atomic<std::int64_t> read_nanoseconds_{0};  // a moving average
  std::size_t count_ = 0;
  // The next read to start (low half) and the end of those that may start (high half), in one
  // word so that a claim and a finish cannot cross.
  std::atomic<std::uint64_t> claims_{0};
  std::atomic<std::size_t> in_flight_{0};  // threads that may be inside a claim or a read
  std::atomic<std::size_t> sleepers_{0};
  std::atomic<std::size_t> awaited_{SIZE_MAX};  // the read the consumer sleeps for
  std::mutex sleep_;
  std::condition_variable workers_wake_;
  std::condition_variable consumer_wakes_;
  std::unique_ptr<std::atomic<std::size_t>[]> finished_;  // per slot: its last read, plus one
  std::vector<std::jthread> workers_;                     // last: they join before the rest goes
};

}  // namespace stampwise
