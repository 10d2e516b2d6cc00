#pragma once
// The mount points of this process's mount namespace, kept current with the kernel's table.
#include <string>
#include <string_view>
#include <vector>

namespace stampwise::platform::posix {

// The mount point with the longest path prefix (whole components) of an absolute native path;
// "/" when nothing longer matches.
std::string MountPointOf(std::string_view path);

// The mount points of a mountinfo table (the fifth field of each line), decoded, in table order.
std::vector<std::string> ParseMountPoints(std::string_view table);

// What MountPointOf answers for path with these mount points.
std::string MountPointAmong(const std::vector<std::string>& points, std::string_view path);

// Decodes the octal escapes (\040, \011, \012, \134) of a mountinfo field.
std::string DecodeMountField(std::string_view field);

}  // namespace stampwise::platform::posix
