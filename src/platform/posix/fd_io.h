#pragma once
// Whole reads and writes of a descriptor, retried where the system stops short.
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

#include "platform/status.h"

namespace stampwise::platform::posix {

inline std::error_code ErrorOf(int error) { return {error, std::system_category()}; }
inline std::error_code LastError() { return ErrorOf(errno); }

// At offset when it is given, else at the descriptor's position.
[[nodiscard]] Status WriteAll(int fd, std::span<const std::uint8_t> bytes, off_t offset = -1);
// Exactly into.size() bytes from offset; a file that ends first fails with EIO.
[[nodiscard]] Status ReadAt(int fd, off_t offset, std::span<std::uint8_t> into);
// Up to max_bytes from offset 0.
[[nodiscard]] Result<std::vector<std::uint8_t>> ReadUpTo(int fd, std::size_t max_bytes);

}  // namespace stampwise::platform::posix
