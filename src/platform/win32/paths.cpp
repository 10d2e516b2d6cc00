#include "platform/paths.h"
#include "platform/path_split.h"

namespace stampwise::platform {

namespace {

// Windows takes '/' for '\' in every path; a path typed by hand or built by a library may mix them.
bool IsDelimiterOrColon(char16_t c) { return IsPathDelimiter(c) || c == u':'; }

// The length of "\\server\share" at the start of a network path; 0 when it is none.
std::size_t ShareLength(std::u16string_view path) {
  if (path.size() < 2 || !IsPathDelimiter(path[0]) || !IsPathDelimiter(path[1])) return 0;
  std::size_t server_end = 2;
  while (server_end < path.size() && !IsPathDelimiter(path[server_end])) ++server_end;
  if (server_end == 2 || server_end + 1 >= path.size()) return 0;
  std::size_t share_end = server_end + 1;
  while (share_end < path.size() && !IsPathDelimiter(path[share_end])) ++share_end;
  return share_end;
}

}  // namespace

std::size_t DirectoryLength(std::u16string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsDelimiterOrColon(path[i - 1])) return i;
  }
  return 0;
}

char16_t PathDelimiter() { return u'\\'; }

bool IsPathDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string DrivePart(std::u16string_view path) {
  if (path.size() >= 2 && path[1] == u':') return std::u16string(path.substr(0, 2));
  return std::u16string(path.substr(0, ShareLength(path)));
}

// The folder part without its closing delimiter, except where that delimiter is the root
// ("C:\", "\"): so "C:\" and "C:" are roots and "C:\Photos\" is not. A share's top folder
// ("\\server\share", with or without the closing delimiter) is a root too: it has no entry
// of its own either.
bool IsDriveRoot(std::u16string_view path) {
  if (path.empty()) return false;
  const std::size_t share = ShareLength(path);
  if (share != 0 && (share == path.size() || (share + 1 == path.size()))) return true;
  const std::size_t length = DirectoryLength(path);
  if (length == 0) return false;
  const std::size_t last = length - 1;
  const bool keeps_delimiter =
      path[last] == u':' || last == 0 || IsDelimiterOrColon(path[last - 1]);
  return (keeps_delimiter ? length : last) == path.size();
}

// A bare drive ("C:") is taken as its root, as the run driver takes it; "C:x", relative to that
// drive's current folder, has no root of its own.
std::u16string RootPart(std::u16string_view path) {
  if (path.size() == 2 && path[1] == u':') return IncludeTrailingDelimiter(path);
  if (path.size() >= 3 && path[1] == u':' && IsPathDelimiter(path[2])) {
    return std::u16string(path.substr(0, 3));
  }
  if (const std::size_t share = ShareLength(path); share != 0) {
    return IncludeTrailingDelimiter(path.substr(0, share));
  }
  // "\x" is x at the root of the current drive, which the system resolves.
  if (!path.empty() && IsPathDelimiter(path[0]) &&
      (path.size() == 1 || !IsPathDelimiter(path[1]))) {
    return std::u16string(path.substr(0, 1));
  }
  return {};
}

std::u16string ExcludeTrailingDelimiter(std::u16string_view path) {
  std::u16string result(path);
  if (!result.empty() && IsPathDelimiter(result.back())) result.pop_back();
  return result;
}

}  // namespace stampwise::platform
