#pragma once
// Which entries of some folders were opened while they were watched (POSIX, inotify): a check
// that a run leaves items unopened which no strace is needed for. An open as a path only
// (O_PATH) is no open here, as the system reports none.
#include <filesystem>
#include <set>
#include <vector>

namespace stampwise::testing {

class OpenedEntries {
 public:
  explicit OpenedEntries(const std::vector<std::filesystem::path>& folders);
  ~OpenedEntries();
  OpenedEntries(const OpenedEntries&) = delete;
  OpenedEntries& operator=(const OpenedEntries&) = delete;

  // False when the system refused to watch.
  [[nodiscard]] bool watching() const { return fd_ >= 0 && !refused_; }
  // The entries other than folders opened since the watch began or the last call, each as its
  // folder / name; "(events lost)" too when the system dropped some.
  [[nodiscard]] std::set<std::filesystem::path> Files();

 private:
  int fd_ = -1;
  bool refused_ = false;
  std::vector<std::filesystem::path> folders_;  // by watch descriptor - 1
};

}  // namespace stampwise::testing
