#pragma once
// The extended attributes through which ntfs-3g and the ntfs3 driver expose NTFS metadata.
#include <cstdint>
#include <optional>
#include <vector>

namespace stampwise::platform::posix {

inline constexpr const char* kNtfsAttribName = "system.ntfs_attrib_be";  // 4 bytes, big-endian
inline constexpr const char* kNtfsCrtimeName = "system.ntfs_crtime_be";  // 8 bytes, big-endian

inline std::optional<std::uint64_t> DecodeBigEndian(const std::vector<std::uint8_t>& bytes,
                                                    std::size_t width) {
  if (bytes.size() != width) return std::nullopt;
  std::uint64_t value = 0;
  for (const std::uint8_t byte : bytes) value = (value << 8) | byte;
  return value;
}

inline std::vector<std::uint8_t> EncodeBigEndian(std::uint64_t value, std::size_t width) {
  std::vector<std::uint8_t> bytes(width);
  for (std::size_t i = 0; i < width; ++i) {
    bytes[width - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  return bytes;
}

}  // namespace stampwise::platform::posix
