/*
 * Keeps a registry in nested maps: the outer one leads from a key path to that key's values, the
 * inner one from a value name to a variant. OpenKey hands out a MemoryKey that refers straight
 * into the outer map, so a write through it shows up in keys_ at once, and a value a test puts
 * there can be read back. A MemoryKey must not be used after DeleteKey has removed its path or the
 * registry is gone.
 */
#include "shell/memory_registry.h"

namespace stampwise::testing {

namespace {

class MemoryKey : public platform::RegistryKey {
 public:
  explicit MemoryKey(MemoryRegistry::Values& values) : values_(values) {}

  [[nodiscard]] platform::RegistryValueType TypeOf(const std::u16string& name) const override {
    const auto found = values_.find(name);
    if (found == values_.end()) return platform::RegistryValueType::None;
    // The cases follow the order of the alternatives in MemoryRegistry::Value, with the string at
    // index 2 falling to the default. Reordering the variant means changing this switch too.
    switch (found->second.index()) {
      case 0: return platform::RegistryValueType::Dword;
      case 1: return platform::RegistryValueType::Binary;
      default: return platform::RegistryValueType::String;
    }
  }
  [[nodiscard]] std::optional<std::uint32_t> ReadDword(const std::u16string& name) const override {
    return Read<std::uint32_t>(name);
  }
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadBinary(
      const std::u16string& name) const override {
    return Read<std::vector<std::uint8_t>>(name);
  }
  [[nodiscard]] std::optional<std::u16string> ReadString(
      const std::u16string& name) const override {
    return Read<std::u16string>(name);
  }
  [[nodiscard]] std::vector<std::u16string> ValueNames() const override {
    std::vector<std::u16string> names;
    // The map yields the names sorted, not in the order they were written.
    for (const auto& [name, value] : values_) names.push_back(name);
    return names;
  }
  bool WriteDword(const std::u16string& name, std::uint32_t value) override {
    values_[name] = value;
    return true;
  }
  bool WriteBinary(const std::u16string& name, const std::vector<std::uint8_t>& value) override {
    values_[name] = value;
    return true;
  }
  bool WriteString(const std::u16string& name, const std::u16string& value) override {
    values_[name] = value;
    return true;
  }

 private:
  template <typename T>
  [[nodiscard]] [[nodiscard]] [[nodiscard]] std::optional<T> Read(
      const std::u16string& name) const {
    const auto found = values_.find(name);
    // A value of another type reads as nullopt, just like a missing name. Without this check
    // std::get would throw.
    if (found == values_.end() || !std::holds_alternative<T>(found->second)) return std::nullopt;
    return std::get<T>(found->second);
  }

  // Adding or erasing other keys leaves this reference valid, since std::map does not move its
  // elements.
  MemoryRegistry::Values& values_;
};

}  // namespace

std::unique_ptr<platform::RegistryKey> MemoryRegistry::OpenKey(const std::u16string& path,
                                                               bool create) {
  // Counts failed opens as well, so zero proves that no key was asked for.
  ++opened_;
  auto found = keys_.find(path);
  if (found == keys_.end()) {
    if (!create) return nullptr;
    found = keys_.emplace(path, Values{}).first;
  }
  return std::make_unique<MemoryKey>(found->second);
}

bool MemoryRegistry::DeleteKey(const std::u16string& path) {
  bool deleted = false;
  for (auto it = keys_.begin(); it != keys_.end();) {
    // The added backslash limits the match to subkeys: deleting \A also removes \A\B but leaves
    // \AB.
    const bool below = it->first == path || it->first.starts_with(path + u"\\");
    if (below) {
      it = keys_.erase(it);
      deleted = true;
    } else {
      ++it;
    }
  }
  return deleted;
}

}  // namespace stampwise::testing
