#pragma once
// The text form of registry keys that regedit exports and imports (".reg"), held in memory.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stampwise::platform {

// Registry value types as Windows numbers them.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

struct RegValue {
  std::u16string name;  // as first written; "" is the key's default value
  std::uint32_t type = kRegBinary;
  std::vector<std::uint8_t> data;
};

struct RegKey {
  std::u16string path;           // full, from the hive: "HKEY_CURRENT_USER\Software\Stampwise"
  std::vector<RegValue> values;  // in the order they were written

  // Value names compare without regard to letter case.
  [[nodiscard]] const RegValue* FindValue(std::u16string_view name) const;
  // Replaces the data of a value of that name (keeping its spelling and place), else appends.
  void SetValue(RegValue value);
  void EraseValue(std::u16string_view name);
};

// Orders keys so that every key comes right before the keys below it.
struct RegPathOrder {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const;
};

// Keys by path, compared without regard to letter case. A key's parents always exist.
class RegTree {
 public:
  [[nodiscard]] const RegKey* Find(std::u16string_view path) const;
  RegKey* Find(std::u16string_view path);
  // The key, created with every missing parent.
  RegKey& Create(std::u16string_view path);
  // Removes the key with every key below it; false when it did not exist.
  bool Erase(std::u16string_view path);
  [[nodiscard]] const std::map<std::u16string, RegKey, RegPathOrder>& Keys() const { return keys_; }

 private:
  std::map<std::u16string, RegKey, RegPathOrder> keys_;  // by folded path
};

// "A\B\C" with no empty component, no line break and at most 512 levels, as the registry
// holds them: the form every path of a tree has.
bool IsValidKeyPath(std::u16string_view path);
// A name the file can hold: one without a line break.
bool IsValidValueName(std::u16string_view name);

// The data of a REG_DWORD value: little-endian.
std::vector<std::uint8_t> RegDwordData(std::uint32_t value);
// The data of a REG_SZ value: UTF-16 LE with its terminating NUL.
std::vector<std::uint8_t> RegStringData(std::u16string_view text);

// The case-folded form under which names and paths compare.
std::u16string FoldName(std::u16string_view name);

struct RegParseProblem {
  std::size_t line = 0;  // 1-based
  std::u16string reason;
};

struct RegParseResult {
  std::optional<RegTree> tree;  // absent when the text could not be parsed
  RegParseProblem problem;
};

// Accepts UTF-16 with a byte-order mark and UTF-8 (with or without one), the "Windows Registry
// Editor Version 5.00" and "REGEDIT4" headers, comments, continued hex lines, "[-key]" and
// "name"=- deletions. Anything else is a problem: the caller must not lose what it cannot read.
RegParseResult ParseRegFile(std::span<const std::uint8_t> bytes);

// UTF-16 LE with a byte-order mark and CR LF line ends, as regedit writes it.
std::vector<std::uint8_t> SerializeRegFile(const RegTree& tree);

}  // namespace stampwise::platform
