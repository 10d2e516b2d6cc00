/*
 * Path rules for a system with one root and "/" as the only delimiter, where the mount point takes
 * the place of a drive.
 */
#include "platform/paths.h"
#include "platform/path_split.h"

#include "platform/posix/mount_table.h"
#include "platform/posix/native_path.h"
#include "platform/text.h"

namespace stampwise::platform {

std::size_t DirectoryLength(std::u16string_view path) {
  // The delimiter counts: "/a/b" gives 3, and a bare name gives 0.
  const std::size_t last = path.find_last_of(u'/');
  return last == std::u16string_view::npos ? 0 : last + 1;
}

char16_t PathDelimiter() { return u'/'; }

bool IsPathDelimiter(char16_t c) { return c == u'/'; }

std::u16string DrivePart(std::u16string_view path) {
  const auto system_path = posix::SystemPath(path);
  // An empty path has already failed in SystemPath, so front() has a character to read.
  if (!system_path || path.front() != u'/') return {};
  return PathFromNative(posix::MountPointOf(*system_path));
}

bool IsDriveRoot(std::u16string_view path) { return path == u"/"; }

std::u16string RootPart(std::u16string_view path) {
  return !path.empty() && path.front() == u'/' ? u"/" : u"";
}

std::u16string ExcludeTrailingDelimiter(std::u16string_view path) {
  std::u16string result(path);
  // The size check keeps "/" whole.
  if (result.size() > 1 && result.back() == u'/') result.pop_back();
  return result;
}

}  // namespace stampwise::platform
