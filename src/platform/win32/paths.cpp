#include "platform/paths.h"

namespace stampwise::platform {

namespace {

// The position after the last delimiter or drive colon; 0 when there is none.
std::size_t DirectoryLength(std::u16string_view path) {
  const std::size_t last = path.find_last_of(u"\\:");
  return last == std::u16string_view::npos ? 0 : last + 1;
}

}  // namespace

char16_t PathDelimiter() { return u'\\'; }

bool IsPathDelimiter(char16_t c) { return c == u'\\'; }

std::u16string DirectoryPart(std::u16string_view path) {
  return std::u16string(path.substr(0, DirectoryLength(path)));
}

std::u16string NamePart(std::u16string_view path) {
  return std::u16string(path.substr(DirectoryLength(path)));
}

std::u16string ExtensionPart(std::u16string_view path) {
  const std::size_t start = DirectoryLength(path);
  const std::size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string_view::npos || dot < start) return {};
  return std::u16string(path.substr(dot));
}

std::u16string DrivePart(std::u16string_view path) {
  if (path.size() >= 2 && path[1] == u':') return std::u16string(path.substr(0, 2));
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    // \\server\share: up to the delimiter after the share name.
    const std::size_t server_end = path.find(u'\\', 2);
    if (server_end == std::u16string_view::npos) return std::u16string(path);
    const std::size_t share_end = path.find(u'\\', server_end + 1);
    return std::u16string(path.substr(0, share_end));
  }
  return {};
}

bool IsDriveRoot(std::u16string_view path) {
  return !path.empty() && DirectoryPart(path) == path;
}

std::u16string IncludeTrailingDelimiter(std::u16string_view path) {
  std::u16string result(path);
  if (result.empty() || result.back() != u'\\') result.push_back(u'\\');
  return result;
}

std::u16string ExcludeTrailingDelimiter(std::u16string_view path) {
  std::u16string result(path);
  if (!result.empty() && result.back() == u'\\') result.pop_back();
  return result;
}

}  // namespace stampwise::platform
