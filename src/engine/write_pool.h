#pragma once
// A few threads that make the writes of independent items while the run goes on to the next
// ones: through a share each write is a round trip or more, and several may be in flight at
// once. The run takes the writes back in the order it issued them, so that it logs and counts
// each item in its turn. At most Window() writes are issued and not yet taken.
// Stamp writes are issued while they are slow, or, where the machine has cores to spare, to a
// few threads that watch for them instead of sleeping (a local disk's write takes microseconds,
// less than waking a thread for it), or always when told to. The caller waits for a write by
// watching for it a while before it sleeps. Each thread keeps a journal of its own for the
// journalled writes it makes (platform/journal_session.h).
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

// Writes issued and not yet taken, per thread: enough to keep each busy, few enough that a
// cancel waits for little.
inline constexpr std::size_t kWritesAheadPerThread = 4;
// Files of a folder whose turns may wait behind those writes (the filter's too), per write.
inline constexpr std::size_t kPendingPerWrite = 2;

class WritePool {
 public:
  // threads: the most that write, started with the first write issued (none: nothing is
  // issued); window: how many writes may be issued and not yet taken.
  WritePool(std::size_t threads, std::size_t window, bool always = false);
  // Waits for the writes issued.
  ~WritePool();
  WritePool(const WritePool&) = delete;
  WritePool& operator=(const WritePool&) = delete;

  [[nodiscard]] std::size_t Window() const { return window_; }
  // Whether any write may be issued at all.
  [[nodiscard]] bool HasThreads() const { return threads_ > 0; }
  // Whether the writes that may be issued should be, as slow as they now are.
  [[nodiscard]] bool Issues() const;
  // A write its caller makes itself, timed for Issues().
  void WriteHere(const std::function<void()>& write);

  // Starts write on a thread; only while HasThreads() and not Full(). A timed write counts
  // towards Issues(): a stamp write, not one whose flushes make it slow anywhere.
  enum class Timing : bool { Untimed, Timed };
  void Issue(std::function<void()> write, Timing timing = Timing::Timed);
  [[nodiscard]] bool Full() const { return issued_ - taken_ == window_; }
  [[nodiscard]] bool Empty() const { return issued_ == taken_; }
  // Takes the oldest write issued and not yet taken when it has finished (false: it has not, or
  // there is none).
  [[nodiscard]] bool TakeFinished();
  // Waits for the oldest write issued and not yet taken, and takes it; not when Empty().
  void TakeOldest();

 private:
  // A write stays in its slot until the caller takes it, and goes on the caller's thread: what
  // that thread allocated is freed by it (a block freed by another thread costs both a lock of
  // the allocator's).
  struct Job {
    std::function<void()> write;
    Timing timing = Timing::Timed;
  };
  // watches: whether this thread may watch for writes while they are quick.
  void Work(bool watches);
  void Timed(const std::function<void()>& write);
  // Starts the threads the writes now want: a few that watch while they are quick, all once
  // they are slow.
  void StartThreads();
  [[nodiscard]] bool Quick() const;
  // Takes the oldest write, which has finished.
  void Take();

  const std::size_t threads_;
  const std::size_t window_;
  const bool always_;
  const bool watches_;  // the machine has a core for the caller, the reads and each watcher
  std::atomic<std::int64_t> write_nanoseconds_{0};  // a moving average
  std::atomic<bool> slow_{false};
  // Only the caller's thread counts these.
  std::uint64_t issued_ = 0;
  std::uint64_t taken_ = 0;
  std::vector<Job> jobs_;  // write n in slot n % window_, written by the caller's thread only
  // Per slot: the number of its last finished write, plus one.
  std::unique_ptr<std::atomic<std::uint64_t>[]> done_;
  // Whether a write waits to be started, or the threads stop: what watching threads read.
  std::atomic<bool> work_waiting_{false};
  std::atomic<bool> caller_sleeps_{false};

  std::mutex lock_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::uint64_t started_ = 0;    // writes a thread has begun
  std::uint64_t published_ = 0;  // writes issued, as the threads see them
  std::size_t sleepers_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> workers_;  // last: they join before the rest goes
};

}  // namespace stampwise
