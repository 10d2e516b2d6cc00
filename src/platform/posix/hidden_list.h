#pragma once
// A folder's ".hidden": one name a line, the names GIO and KIO file managers hide. Only whole
// lines equal to an item's name belong to that item; every other line stays as it is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace stampwise::platform::posix {

inline constexpr const char* kHiddenListName = ".hidden";
// Larger lists are not read, and the names in them cannot be added or removed.
inline constexpr std::size_t kMaxHiddenListSize = std::size_t{1} << 20;

// The names a list holds, for looking items up.
using HiddenNames = std::unordered_set<std::string>;
HiddenNames ParseHiddenList(std::string_view contents);

// Whether a name can be written as one line.
bool IsListableName(std::string_view name);

// What one change does to the list.
struct HiddenListEdit {
  enum class Kind { Add, Remove, Rename };
  Kind kind;
  std::string name;      // the item's name (Rename: as it was)
  std::string new_name;  // Rename only
};

// The contents after the edit; the lines of other names keep their bytes and order.
std::string EditHiddenList(std::string_view contents, const HiddenListEdit& edit);

}  // namespace stampwise::platform::posix
