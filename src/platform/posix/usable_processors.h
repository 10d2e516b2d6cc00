#pragma once
// The processors a control group's cpu.max allows (cgroup v2), in parts a test can give.
#include <filesystem>
#include <optional>
#include <string_view>

namespace stampwise::platform::posix {

// "QUOTA PERIOD" as cpu.max holds it, in microseconds, rounded up to whole processors; none for
// "max" (no limit) or text that is not that.
[[nodiscard]] std::optional<unsigned> ProcessorsOfCpuMax(std::string_view cpu_max);

// The least limit of the cpu.max files of the v2 group that groups (the text of
// /proc/self/cgroup) names and of the groups above it, under root, where cgroup v2 is mounted;
// none where no group limits it.
[[nodiscard]] std::optional<unsigned> CgroupProcessors(const std::filesystem::path& root,
                                                       std::string_view groups);

}  // namespace stampwise::platform::posix
