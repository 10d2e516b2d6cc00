/*
 * Answers which mount point holds a path, by the longest whole-component prefix among the mount
 * points the kernel lists. One process-wide table keeps the mountinfo file open with its parsed
 * points. A query takes the mutex, polls that file, reloads when a change is flagged and then
 * scans the list. Parsing, decoding and choosing keep no state, so they work on any table text.
 */
#include "platform/posix/mount_table.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/posix/unique_fd.h"

namespace stampwise::platform::posix {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// "/mnt/a" matches "/mnt/a" and "/mnt/a/x" but not "/mnt/ab". The root has its own case because
// its slash is already the separator.
bool IsComponentPrefix(std::string_view prefix, std::string_view path) {
  if (prefix == "/") return !path.empty() && path.front() == '/';
  return path.substr(0, prefix.size()) == prefix &&
         (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// The table is read again only when the kernel flags a mount or unmount on the open file.
class MountTable {
 public:
  std::string MountPointOf(std::string_view path) {
    const std::lock_guard lock(mutex_);
    Refresh();
    return MountPointAmong(points_, path);
  }

 private:
  void Refresh() {
    if (!file_) {
      file_ = UniqueFd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
      if (!file_) return;
      Reload();
      return;
    }
    // A zero timeout makes this a check that never waits.
    pollfd watch{file_.get(), POLLPRI, 0};
    if (::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR)) != 0) Reload();
  }

  void Reload() {
    std::string text;
    char buffer[8192];
    // The descriptor stays open between reloads, so reading restarts from the top; when that fails
    // the previous points stay.
    if (::lseek(file_.get(), 0, SEEK_SET) != 0) return;
    for (;;) {
      const ssize_t got = ::read(file_.get(), buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    points_ = ParseMountPoints(text);
  }

  std::mutex mutex_;
  UniqueFd file_;
  std::vector<std::string> points_;
};

}  // namespace

std::vector<std::string> ParseMountPoints(std::string_view table) {
  std::vector<std::string> points;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view{} : table.substr(end + 1);
    // Four fields are dropped: "36 35 98:0 / /mnt rw" becomes "/mnt rw". A line with fewer fields
    // ends up empty and adds nothing.
    for (int field = 0; field < 4 && !line.empty(); ++field) {
      const std::size_t space = line.find(' ');
      line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    const std::string_view point = line.substr(0, line.find(' '));
    if (!point.empty()) points.push_back(DecodeMountField(point));
  }
  return points;
}

std::string MountPointAmong(const std::vector<std::string>& points, std::string_view path) {
  std::string best = "/";
  for (const std::string& point : points) {
    if (point.size() > best.size() && IsComponentPrefix(point, path)) best = point;
  }
  return best;
}

std::string DecodeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      // "\040" gives 0 | 4 << 3 | 0 = 32, a space.
      out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                      (field[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::string MountPointOf(std::string_view path) {
  static MountTable table;
  return table.MountPointOf(path);
}

}  // namespace stampwise::platform::posix
