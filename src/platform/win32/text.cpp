#include "platform/text.h"

namespace stampwise::platform {

// Windows paths are UTF-16 already; the narrow form is for display only.
std::string PathToNative(std::u16string_view path) { return ToUtf8(path); }

std::u16string PathFromNative(std::string_view path) { return FromUtf8(path); }

}  // namespace stampwise::platform
