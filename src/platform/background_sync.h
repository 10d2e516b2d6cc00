#pragma once
// Puts a file's writes on the disk on a thread of its own while its writer goes on. At most one
// flush is out at a time: asking for the next while one still runs waits for it, so that the
// writes not yet on the disk stay within two of the writer's batches.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/status.h"

namespace stampwise::platform {

class BackgroundSync {
 public:
  explicit BackgroundSync(std::function<Status()> sync) : sync_(std::move(sync)) {}
  // Waits for the flush out.
  ~BackgroundSync();
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // Starts a flush of what was written so far. Fails with the error of an earlier flush.
  [[nodiscard]] Status Start();
  // Waits for the flush out; fails with its error, or with an earlier one not yet given.
  [[nodiscard]] Status Wait();

 private:
  void Work(const std::stop_token& stop);
  [[nodiscard]] Status WaitLocked(std::unique_lock<std::mutex>& held);

  const std::function<Status()> sync_;
  std::mutex lock_;
  std::condition_variable_any changed_;
  bool asked_ = false;   // a flush asked for or running
  Status failed_;        // the first error not yet given
  std::jthread thread_;  // last: it stops and joins before the rest goes
};

}  // namespace stampwise::platform
