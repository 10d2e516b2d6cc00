#pragma once
// The registry as a .reg file holds it: where its keys lie, how its values read, and a settings
// file's keys held in memory, read only, on every system.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/reg_file_format.h"
#include "platform/registry.h"

namespace stampwise::platform {

// The hive every key of the store lies below.
inline constexpr std::u16string_view kUserHive = u"HKEY_CURRENT_USER";

// "\Software\Stampwise" -> "HKEY_CURRENT_USER\Software\Stampwise"; nullopt for a path the file
// cannot hold.
[[nodiscard]] std::optional<std::u16string> UserHivePath(std::u16string_view path);

// The reading half of a key of a .reg tree: its values as the registry types them. Tree() is
// the tree as it stands at each call.
class RegTreeKeyReader : public RegistryKey {
 public:
  explicit RegTreeKeyReader(std::u16string path) : path_(std::move(path)) {}

  [[nodiscard]] RegistryValueType TypeOf(const std::u16string& name) const final;
  [[nodiscard]] std::optional<std::uint32_t> ReadDword(const std::u16string& name) const final;
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadBinary(
      const std::u16string& name) const final;
  [[nodiscard]] std::optional<std::u16string> ReadString(const std::u16string& name) const final;
  [[nodiscard]] std::vector<std::u16string> ValueNames() const final;

 protected:
  [[nodiscard]] virtual const RegTree& Tree() const = 0;
  [[nodiscard]] const std::u16string& Path() const { return path_; }

 private:
  [[nodiscard]] const RegValue* Find(const std::u16string& name) const;

  std::u16string path_;
};

// The load problems of a settings file that is used read only.
[[nodiscard]] std::u16string UnreadableSettingsFile(const std::u16string& path,
                                                    const std::u16string& reason);
[[nodiscard]] std::u16string UnparsableSettingsFile(const std::u16string& path,
                                                    const RegParseProblem& problem);

// What reading a settings file gave.
struct SettingsFileRead {
  bool exists = false;
  std::vector<std::uint8_t> bytes;
  std::u16string error;  // why an existing file could not be read; empty when it could
};

// The keys of the file read from path, read only: every change is refused. A file that could
// not be read or parsed gives no keys and says why in LoadProblem(); a missing one gives none.
[[nodiscard]] std::unique_ptr<Registry> ReadOnlySettingsFile(const std::u16string& path,
                                                             const SettingsFileRead& file);

}  // namespace stampwise::platform
