#pragma once
// Text stored as bytes: UTF-16 code units in either byte order, and the UTF-8 check that
// decides whether bytes are UTF-8 at all.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stampwise {

// Code units as they stand (an odd last byte is dropped); no conversion, so nothing is lost.
std::u16string Utf16FromBytes(std::span<const std::uint8_t> bytes, bool big_endian);
std::vector<std::uint8_t> Utf16LittleEndianBytes(std::u16string_view text);

// The offset of the first byte that is not part of valid UTF-8; nullopt when all of it is.
std::optional<std::size_t> FirstInvalidUtf8(std::string_view bytes);

}  // namespace stampwise
