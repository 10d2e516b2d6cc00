/*
 * Works out how many processors this process may use, as the least of the hardware count, the
 * scheduler's affinity mask and the cpu.max quotas of its cgroup v2 group and the groups above it.
 * An affinity mask or quota that cannot be read sets no bound, and the answer is at least 1.
 * UsableProcessors supplies the real system paths; the cgroup functions work on whatever root and
 * text they are given.
 */
#include "platform/posix/usable_processors.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"

namespace stampwise::platform {

namespace {

// Empty when it cannot be read.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

namespace posix {

std::optional<unsigned> ProcessorsOfCpuMax(std::string_view cpu_max) {
  const std::size_t space = cpu_max.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view quota_text = cpu_max.substr(0, space);
  std::string_view period_text = cpu_max.substr(space + 1);
  while (!period_text.empty() && (period_text.back() == '\n' || period_text.back() == ' ')) {
    period_text.remove_suffix(1);
  }
  unsigned long long quota = 0;
  unsigned long long period = 0;
  // from_chars stops at the first character that is no digit, so the end must be compared too:
  // "100x" is refused. "max" fails here as well, which is how a group without a limit gives none.
  const auto whole = [](std::string_view text, unsigned long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
  };
  if (!whole(quota_text, quota) || !whole(period_text, period) || quota == 0 || period == 0) {
    return std::nullopt;
  }
  // Rounds up: "150000 100000" gives (150000 + 99999) / 100000 = 2, and a quota of half a period
  // still gives 1.
  const unsigned long long processors = (quota + period - 1) / period;
  return static_cast<unsigned>(std::min<unsigned long long>(processors, ~0U));
}

std::optional<unsigned> CgroupProcessors(const std::filesystem::path& root,
                                         std::string_view groups) {
  // The v2 line is "0::/path"; lines of v1 hierarchies name their controllers.
  std::string_view group;
  while (!groups.empty()) {
    const std::size_t end = groups.find('\n');
    const std::string_view line = groups.substr(0, end);
    if (line.starts_with("0::/")) group = line.substr(3);
    groups.remove_prefix(end == std::string_view::npos ? groups.size() : end + 1);
  }
  if (group.empty()) return std::nullopt;
  std::optional<unsigned> least;
  // relative_path drops the leading slash; joined with an absolute path, root would be thrown
  // away.
  std::filesystem::path folder = root / std::filesystem::path(group).relative_path();
  for (;;) {
    // A level without a cpu.max file reads as empty text, gives none and is passed over.
    if (const auto processors = ProcessorsOfCpuMax(FileText(folder / "cpu.max"))) {
      least = least ? std::min(*least, *processors) : *processors;
    }
    // The second test ends the climb at "/", whose parent is itself, when folder never equals
    // root.
    if (folder == root || !folder.has_relative_path()) return least;
    folder = folder.parent_path();
  }
}

}  // namespace posix

namespace {

constexpr const char* kCgroupRoot = "/sys/fs/cgroup";

unsigned AffinityProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
  return static_cast<unsigned>(CPU_COUNT(&set));
}

}  // namespace

unsigned UsableProcessors() {
  unsigned usable = std::thread::hardware_concurrency();
  if (const unsigned bound = AffinityProcessors(); bound > 0) {
    // hardware_concurrency may return 0 for unknown, which min would keep.
    usable = usable == 0 ? bound : std::min(usable, bound);
  }
  if (const auto allowed = posix::CgroupProcessors(kCgroupRoot, FileText("/proc/self/cgroup"))) {
    usable = std::min(usable, *allowed);
  }
  return std::max(usable, 1U);
}

}  // namespace stampwise::platform
