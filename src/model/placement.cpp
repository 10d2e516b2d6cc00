/*
 * Converts a window placement to and from comma-separated text and works out where to put a window
 * again. Zero stands for "no value" throughout: ParsePlacement gives it for what it cannot read,
 * and RestorePlacement then keeps the window's own value.
 */
#include "model/placement.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "platform/text.h"

namespace stampwise {

namespace {

// Spaces around the number and one leading plus are accepted, which from_chars alone would refuse.
// Trailing text, as in "12px", and numbers too large for an int give nullopt.
std::optional<int> ParseDecimal(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c >= 0x80) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  const std::size_t first = ascii.find_first_not_of(' ');
  const std::size_t last = ascii.find_last_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const char* begin = ascii.data() + first;
  const char* end = ascii.data() + last + 1;
  if (*begin == '+') ++begin;
  int value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::u16string FormatPlacement(int top, int left, int width, int height) {
  const std::string text = std::to_string(top) + ',' + std::to_string(left) + ',' +
                           std::to_string(width) + ',' + std::to_string(height);
  return AsciiToU16(text);
}

Placement ParsePlacement(std::u16string_view text) {
  Placement placement;
  int* const fields[] = {&placement.top, &placement.left, &placement.width, &placement.height};
  std::size_t at = 0;
  for (int* field : fields) {
    // Equal to the size is still allowed, as an empty last part after a comma; beyond it substr
    // would throw. For "10,,300" the fields become 10, 0 and 300, then the position passes the end
    // and height keeps its 0.
    if (at > text.size()) break;
    const std::size_t comma = text.find(u',', at);
    const std::u16string_view part = text.substr(
        at, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - at);
    *field = std::max(ParseDecimal(part).value_or(0), 0);
    at = comma == std::u16string_view::npos ? text.size() + 1 : comma + 1;
  }
  return placement;
}

Placement RestorePlacement(const Placement& stored, const Placement& window, bool with_size,
                           int desktop_width, int desktop_height) {
  Placement result = window;
  if (stored.top != 0) result.top = stored.top;
  if (stored.left != 0) result.left = stored.left;
  if (with_size && stored.width != 0) result.width = stored.width;
  if (with_size && stored.height != 0) result.height = stored.height;
  // The size is settled first because it is used here: with a desktop 1920 wide, a left of 2000
  // and a width of 800 give 1120.
  if (result.left > desktop_width) result.left = desktop_width - result.width;
  if (result.top > desktop_height) result.top = desktop_height - result.height;
  return result;
}

}  // namespace stampwise
