#pragma once
// The native form of a path handed to a system call. A NUL inside the text would end the path
// early and name another item, so such a path names nothing.
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace stampwise::platform::posix {

inline std::optional<std::string> SystemPath(std::u16string_view path) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return PathToNative(path);
}

}  // namespace stampwise::platform::posix
