/*
 * The writer and one worker thread pass a flush between them through asked_: Start sets it, Work
 * clears it once sync_ has returned, and WaitLocked sleeps until it is clear. lock_ guards asked_
 * and failed_.
 */
#include "platform/background_sync.h"

namespace stampwise::platform {

BackgroundSync::~BackgroundSync() {
  std::unique_lock held(lock_);
  (void)WaitLocked(held);
}

Status BackgroundSync::Start() {
  std::unique_lock held(lock_);
  // A failure handed over here starts no new flush.
  if (const Status earlier = WaitLocked(held); !earlier.ok()) return earlier;
  asked_ = true;
  if (!thread_.joinable()) {
    thread_ = std::jthread([this](const std::stop_token& stop) { Work(stop); });
  }
  changed_.notify_all();
  return {};
}

Status BackgroundSync::Wait() {
  std::unique_lock held(lock_);
  return WaitLocked(held);
}

Status BackgroundSync::WaitLocked(std::unique_lock<std::mutex>& held) {
  changed_.wait(held, [this] { return !asked_; });
  // Taking the error clears it, so one failure is reported once.
  return std::exchange(failed_, Status());
}

void BackgroundSync::Work(const std::stop_token& stop) {
  std::unique_lock held(lock_);
  while (changed_.wait(held, stop, [this] { return asked_; })) {
    // sync_ runs without the lock, so that callers can meanwhile reach their wait on changed_.
    held.unlock();
    const Status synced = sync_();
    held.lock();
    if (!synced.ok() && failed_.ok()) failed_ = synced;
    asked_ = false;
    changed_.notify_all();
  }
}

}  // namespace stampwise::platform
