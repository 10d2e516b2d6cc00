#pragma once
// Byte orders of a TIFF structure and the reading and writing of numbers in them.
#include <cstdint>
#include <span>
#include <vector>

namespace stampwise {

enum class TEndianness { SmallEndian, BigEndian };

inline std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, TEndianness order) {
  return order == TEndianness::SmallEndian ? static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8))
                                           : static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

inline std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, TEndianness order) {
  const std::uint32_t b0 = bytes[0], b1 = bytes[1], b2 = bytes[2], b3 = bytes[3];
  return order == TEndianness::SmallEndian ? b0 | (b1 << 8) | (b2 << 16) | (b3 << 24)
                                           : (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
}

inline void PutU16(std::uint8_t* out, std::uint16_t value, TEndianness order) {
  if (order == TEndianness::SmallEndian) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
  } else {
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value);
  }
}

inline void PutU32(std::uint8_t* out, std::uint32_t value, TEndianness order) {
  for (int i = 0; i < 4; ++i) {
    const int shift = order == TEndianness::SmallEndian ? 8 * i : 8 * (3 - i);
    out[i] = static_cast<std::uint8_t>(value >> shift);
  }
}

inline void AppendU16(std::vector<std::uint8_t>& out, std::uint16_t value, TEndianness order) {
  out.resize(out.size() + 2);
  PutU16(out.data() + out.size() - 2, value, order);
}

inline void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value, TEndianness order) {
  out.resize(out.size() + 4);
  PutU32(out.data() + out.size() - 4, value, order);
}

// The machine's own order, in which loaded values are held.
inline TEndianness MachineOrder() {
  const std::uint16_t probe = 1;
  return *reinterpret_cast<const std::uint8_t*>(&probe) == 1 ? TEndianness::SmallEndian
                                                             : TEndianness::BigEndian;
}

// Converts a value's bytes between byte orders, word by word as its field type says.
void ConvertValueOrder(std::span<std::uint8_t> value, std::uint16_t data_type, TEndianness from,
                       TEndianness to);

}  // namespace stampwise
