#pragma once
// The backend's rule for where a path's folder part ends, under the portable splits of paths.h.
#include <cstddef>
#include <string_view>

namespace stampwise::platform {

// The position after the last delimiter (on Windows also a drive colon); 0 when there is none.
std::size_t DirectoryLength(std::u16string_view path);

}  // namespace stampwise::platform
