#pragma once
// What travels on a hand-off connection: the program sends the ready mark; the launcher sends
// the text as a little-endian 32-bit byte count and UTF-16LE code units; the program answers
// with its result as a little-endian 32-bit integer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stampwise::platform::posix {

inline constexpr std::array<std::uint8_t, 4> kReadyMark = {'S', 'W', 'R', 1};
// A selection of many thousand long paths stays far below this; more is not a selection.
inline constexpr std::uint32_t kMaxTextBytes = 64u << 20;

std::vector<std::uint8_t> EncodeTextFrame(std::u16string_view text);
// The byte count of a frame header; nothing when it cannot start a valid frame.
std::optional<std::uint32_t> DecodeFrameLength(const std::uint8_t* header);
std::u16string DecodeText(const std::uint8_t* bytes, std::size_t size);

std::array<std::uint8_t, 4> EncodeReply(std::int32_t reply);
std::int32_t DecodeReply(const std::uint8_t* bytes);

}  // namespace stampwise::platform::posix
