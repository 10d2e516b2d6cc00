#pragma once
// Window placement text: "top,left,width,height" in decimal.
#include <string>
#include <string_view>

namespace stampwise {

struct Placement {
  int top = 0;
  int left = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Placement&) const = default;
};

std::u16string FormatPlacement(int top, int left, int width, int height);

// Never fails: a missing or unreadable part, and any value of 0 or less, gives 0.
Placement ParsePlacement(std::u16string_view text);

// Where a window goes when it is shown again: the stored top and left when they are not 0 (and
// the stored size when with_size is set and it is not 0), then pulled back onto the desktop when
// it starts beyond the desktop's right or bottom edge.
Placement RestorePlacement(const Placement& stored, const Placement& window, bool with_size,
                           int desktop_width, int desktop_height);

}  // namespace stampwise
