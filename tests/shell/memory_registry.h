#pragma once
// A settings hive held in memory, so tests see exactly what was read and written.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/registry.h"

namespace stampwise::testing {

class MemoryRegistry : public platform::Registry {
 public:
  using Value = std::variant<std::uint32_t, std::vector<std::uint8_t>, std::u16string>;
  using Values = std::map<std::u16string, Value>;

  std::unique_ptr<platform::RegistryKey> OpenKey(const std::u16string& path, bool create) override;
  bool KeyExists(const std::u16string& path) override { return keys_.contains(path); }
  bool DeleteKey(const std::u16string& path) override;
  [[nodiscard]] std::u16string LoadProblem() const override { return load_problem_; }

  // Every key path with its values.
  std::map<std::u16string, Values> keys_;
  int opened_ = 0;               // OpenKey calls
  std::u16string load_problem_;  // what LoadProblem reports
};

}  // namespace stampwise::testing
