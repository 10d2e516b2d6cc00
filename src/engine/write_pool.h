#pragma once
// A few threads that make the writes of independent items while the run goes on to the next
// ones: through a share each write is a round trip or more, and several may be in flight at
// once. The run takes the writes back in the order it issued them, so that it logs and counts
// each item in its turn. At most Window() writes are issued and not yet taken.
// It issues stamp writes only while they are slow (a write of a local disk is quicker than
// handing it to another thread), or always when told to. Each thread keeps a journal of its own
// for the journalled writes it makes (platform/journal_session.h).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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
  struct Job {
    std::uint64_t number = 0;
    std::function<void()> write;
    Timing timing = Timing::Timed;
  };
  void Work();
  void Timed(const std::function<void()>& write);

  const std::size_t threads_;
  const std::size_t window_;
  const bool always_;
  std::atomic<std::int64_t> write_nanoseconds_{0};  // a moving average
  std::atomic<bool> slow_{false};
  // Only the caller's thread counts these.
  std::uint64_t issued_ = 0;
  std::uint64_t taken_ = 0;

  std::mutex lock_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::deque<Job> jobs_;             // issued, not yet started
  std::vector<std::uint64_t> done_;  // per slot: the number of its last finished write, plus one
  bool stopping_ = false;
  std::vector<std::jthread> workers_;  // last: they join before the rest goes
};

}  // namespace stampwise
