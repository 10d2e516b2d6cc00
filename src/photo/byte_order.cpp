/*
 * Reverses each whole word of a value in place when its two byte orders differ; one-byte types
 * need no change.
 */
#include "photo/byte_order.h"

#include <algorithm>

#include "photo/field_types.h"

namespace stampwise {

void ConvertValueOrder(std::span<std::uint8_t> value, std::uint16_t data_type, TEndianness from,
                       TEndianness to) {
  if (from == to) return;
  const std::size_t word = static_cast<std::size_t>(TiffWordSize(data_type));
  if (word == 1) return;
  // A tail shorter than a word stays as it is.
  for (std::size_t at = 0; at + word <= value.size(); at += word) {
    std::reverse(value.begin() + static_cast<std::ptrdiff_t>(at),
                 value.begin() + static_cast<std::ptrdiff_t>(at + word));
  }
}

}  // namespace stampwise
