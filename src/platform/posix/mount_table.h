#pragma once
// The mount points of this process's mount namespace, kept current with the kernel's table.
#include <string>
#include <string_view>

namespace stampwise::platform::posix {

// The mount point with the longest path prefix (whole components) of an absolute native path;
// "/" when nothing longer matches.
std::string MountPointOf(std::string_view path);

// Decodes the octal escapes (\040, \011, \012, \134) of a mountinfo field.
std::string DecodeMountField(std::string_view field);

}  // namespace stampwise::platform::posix
