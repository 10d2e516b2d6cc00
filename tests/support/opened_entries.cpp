/*
 * Collects file opens through one inotify descriptor. The constructor watches each folder and
 * stores its path under the watch descriptor; Files then drains the queued events and uses that
 * number to turn a bare name back into a full path.
 */
#ifndef _WIN32
#include "support/opened_entries.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace stampwise::testing {

namespace {

constexpr const char* kEventsLost = "(events lost)";

}  // namespace

OpenedEntries::OpenedEntries(const std::vector<std::filesystem::path>& folders)
    : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) return;
  for (const std::filesystem::path& folder : folders) {
    const int watch = ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
    if (watch <= 0) {
      refused_ = true;
      continue;
    }
    if (folders_.size() < static_cast<std::size_t>(watch)) {
      folders_.resize(static_cast<std::size_t>(watch));
    }
    folders_[static_cast<std::size_t>(watch) - 1] = folder;
  }
}

OpenedEntries::~OpenedEntries() {
  if (fd_ >= 0) ::close(fd_);
}

std::set<std::filesystem::path> OpenedEntries::Files() {
  std::set<std::filesystem::path> opened;
  alignas(inotify_event) char buffer[64 * 1024];
  ssize_t size = 0;
  // The descriptor is non-blocking, so read fails once the queue is empty, and that ends the loop.
  while (fd_ >= 0 && (size = ::read(fd_, buffer, sizeof buffer)) > 0) {
    for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
      inotify_event event{};
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      // Events vary in length: the name, padded with null bytes, takes event.len bytes after the
      // fixed part.
      at += sizeof event + event.len;
      // Lost events could hide an open: the answer says so rather than naming fewer.
      if ((event.mask & IN_Q_OVERFLOW) != 0) opened.insert(kEventsLost);
      // An overflow event has descriptor -1, which becomes a huge number here and fails the range
      // check. Descriptor 1 belongs to folders_[0].
      const auto watch = static_cast<std::size_t>(event.wd);
      if ((event.mask & IN_ISDIR) != 0 || event.len == 0 || watch == 0 || watch > folders_.size()) {
        continue;
      }
      opened.insert(folders_[watch - 1] / name);
    }
  }
  return opened;
}

}  // namespace stampwise::testing
#endif
