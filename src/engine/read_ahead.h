#pragma once
// A small pool of threads that makes the reads of a sequence ahead of the one who takes their
// results in order: the reads overlap (on a share each is a round trip, on a local disk the
// kernel's time leaves the one who waits), the order of use stays.
// A thread claims a run of consecutive reads at once, as many as make the hand-over (a lock, a
// wake-up) small against the reads: one at a time while each is a round trip, many while each
// takes microseconds. Each result is published on its own, so the one who waits takes it as soon
// as it is read. In a run that only reads, where the machine has a core for each, a thread that
// runs out of quick reads watches for more a short while before it sleeps, and tries the lock a
// while before it waits for it: the next claim, or the next folder's, comes within microseconds,
// and each sleep costs the thread that wakes it longer than the reads it brings. (In a run that
// writes, threads that watch slowed the writes.)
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
  // threads: the most that read ahead; with none every read is made by the one who waits for
  // it. window: how many reads may be done or in flight ahead of the one awaited (at least
  // kMinWindow); the caller keeps Window() results. always: read ahead however the machine and
  // the reads are (else quick reads are made ahead only where there is a second core).
  // reads_only: the reader writes nothing, and quick reads may be made on more threads.
  ReadAheadPool(std::size_t threads, std::size_t window, bool always = false,
                bool reads_only = false);
  ~ReadAheadPool();
  ReadAheadPool(const ReadAheadPool&) = delete;
  ReadAheadPool& operator=(const ReadAheadPool&) = delete;

  // Room for a few runs of quick reads, claimed a run at a time.
  static constexpr std::size_t kMinWindow = 64;
  // How many claims of quick reads are read at once in a run that writes: two keep up with it.
  static constexpr std::size_t kQuickClaimsInFlight = 2;

  [[nodiscard]] std::size_t Window() const { return window_; }

  // Begins read(0) to read(count - 1) after finishing the sequence before. read(i) may keep its
  // result in slot i % Window(), which stays untouched until i is awaited and the next one is.
  void Start(std::size_t count, std::function<void(std::size_t)> read);
  // Returns once read(index) has finished; indices are awaited in order, from 0.
  void Await(std::size_t index);
  // Starts no more reads and waits for those in flight.
  void Finish();

 private:
  // Members written by one thread and read by others keep lines of their own: a line written
  // by one is fetched afresh by every other that reads it, which on a local disk costs more than
  // the reads themselves.
  static constexpr std::size_t kCacheLine = 64;

  void Work();
  // Whether reads are made ahead, how many a claim takes and how many claims are read at once,
  // for what the reads take now; starts the threads that are wanted. Under lock_.
  void Decide();
  // The threads to wake, after leaving lock_ (else each would wake only to wait for it).
  struct Wakes {
    std::size_t threads = 0;
    bool all = false;
  };
  // Lets the threads claim up to end; under lock_.
  [[nodiscard]] Wakes Raise(std::size_t end);
  void Wake(Wakes wakes);
  // Reads first to end - 1 and adds what they took to the average.
  void ReadTimed(std::size_t first, std::size_t end);
  void Read(std::size_t index);
  // Whether read index finished within a short spin.
  [[nodiscard]] bool AwaitQuickly(const std::atomic<std::size_t>& finished,
                                  std::size_t index) const;
  // Takes lock_, trying it a while first where a core is free for that.
  void Lock(std::unique_lock<std::mutex>& lock);
  // Publishes whether a thread has work (a claim, or to stop); after every change to what it
  // depends on, under lock_.
  void NoteWork();
  // Whether a thread may watch for work now instead of sleeping; under lock_.
  [[nodiscard]] bool Watches() const;
  // Whether work came within the watch.
  [[nodiscard]] bool AwaitWork() const;

  // Set before a sequence starts; read by every thread.
  const std::size_t threads_;
  const bool always_;
  const unsigned processors_;  // that the process may keep busy
  const bool second_core_;
  const std::size_t quick_claims_in_flight_;  // how many claims of quick reads are read at once
  // Only reads, and a core for the one who waits and one per claim: idle threads watch for work.
  const bool watches_idle_;
  const std::size_t window_;
  std::function<void(std::size_t)> read_;
  std::unique_ptr<std::atomic<std::size_t>[]> finished_;  // per slot: its last read, plus one

  // A moving average, written once per claim.
  alignas(kCacheLine) std::atomic<std::int64_t> read_nanoseconds_{0};
  // The read the one who waits sleeps for; written only when it sleeps.
  alignas(kCacheLine) std::atomic<std::size_t> awaited_;
  // Whether a thread has work, as NoteWork last found: what the threads that watch read, so
  // that none takes the lock for nothing.
  alignas(kCacheLine) std::atomic<bool> work_waiting_{false};

  alignas(kCacheLine) std::mutex lock_;
  std::condition_variable work_;  // for the threads: reads to claim, or stop
  std::condition_variable done_;  // for the one who waits: its read, or none in flight
  // Guarded by lock_.
  std::size_t next_ = 0;              // the next read to claim
  std::size_t limit_ = 0;             // the end of those that may be claimed
  std::size_t batch_ = 1;             // how many reads a claim takes
  std::size_t claims_in_flight_ = 1;  // how many claims may be read at once
  std::size_t in_flight_ = 0;         // claims of the threads not yet read
  std::size_t sleepers_ = 0;
  bool stopped_ = false;
  bool finishing_ = false;

  // The one who waits only.
  alignas(kCacheLine) std::size_t count_ = 0;
  std::size_t raised_ = 0;  // how far it let the threads claim
  bool ahead_ = false;
  std::vector<std::jthread> workers_;  // last: they join before the rest goes
};

}  // namespace stampwise
