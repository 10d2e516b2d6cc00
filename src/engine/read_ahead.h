#pragma once
// A small pool of threads that makes the reads of a sequence ahead of the one who takes their
// results in order: the reads overlap (on a share each is a round trip), the order of use stays.
// Claims and results pass through atomics, so that a local disk's short reads are not swamped
// by locking; a thread sleeps only when there is nothing it may read.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace stampwise {

class ReadAheadPool {
 public:
  // With no threads every read is made by the one who waits for it. window: how many reads may
  // be done or in flight ahead of the one awaited; the caller keeps that many results.
  ReadAheadPool(std::size_t threads, std::size_t window);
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
  // Takes read index if it is the next one and may start; true when it did.
  bool Claim(std::uint64_t& claims, std::size_t index);
  void Read(std::size_t index);

  const std::size_t window_;
  const std::size_t raise_step_;  // the consumer frees the window in steps of this many reads
  std::function<void(std::size_t)> read_;
  std::size_t count_ = 0;
  // The next read to start (low half) and the end of those that may start (high half), in one
  // word so that a claim and a finish cannot cross.
  std::atomic<std::uint64_t> claims_{0};
  std::atomic<std::size_t> in_flight_{0};  // threads that may be inside a claim or a read
  std::atomic<std::size_t> sleepers_{0};
  std::atomic<std::size_t> awaited_{SIZE_MAX};            // the read the consumer sleeps for
  std::unique_ptr<std::atomic<std::size_t>[]> finished_;  // per slot: its last read, plus one
  std::vector<std::jthread> workers_;                     // last: they join before the rest goes
};

}  // namespace stampwise
