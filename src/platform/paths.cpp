/*
 * Splits a path by position: one length from DirectoryLength cuts it into a folder part and a name
 * part, which together give back the original text.
 */
#include "platform/paths.h"

#include "platform/path_split.h"

namespace stampwise::platform {

std::u16string DirectoryPart(std::u16string_view path) {
  return std::u16string(path.substr(0, DirectoryLength(path)));
}

std::u16string ContainingFolder(std::u16string_view path) {
  const std::u16string folder = DirectoryPart(path);
  return folder.empty() ? std::u16string(u".") : folder;
}

std::u16string NamePart(std::u16string_view path) {
  return std::u16string(path.substr(DirectoryLength(path)));
}

std::u16string ExtensionPart(std::u16string_view path) {
  const std::size_t start = DirectoryLength(path);
  const std::size_t dot = path.find_last_of(u'.');
  // A period before the name belongs to a folder: in "a.b/c" the period is at 1 and the name
  // starts at 4, so there is no extension.
  if (dot == std::u16string_view::npos || dot < start) return {};
  return std::u16string(path.substr(dot));
}

std::u16string IncludeTrailingDelimiter(std::u16string_view path) {
  std::u16string result(path);
  if (result.empty() || !IsPathDelimiter(result.back())) result.push_back(PathDelimiter());
  return result;
}

}  // namespace stampwise::platform
