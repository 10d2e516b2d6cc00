#pragma once
// Unicode upper and lower case as the operating system maps it, independent of the user's locale.
#include <string>
#include <string_view>

namespace stampwise::platform {

std::u16string ToUpperCase(std::u16string_view text);
std::u16string ToLowerCase(std::u16string_view text);

}  // namespace stampwise::platform
