#pragma once
// The current user's settings hive: keys with DWORD, binary and string values.
// Windows: HKEY_CURRENT_USER. POSIX: a .reg file replaced atomically on every change set.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stampwise::platform {

enum class RegistryValueType { None, Dword, Binary, String, Other };

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  [[nodiscard]] virtual RegistryValueType TypeOf(const std::u16string& name) const = 0;
  [[nodiscard]] virtual std::optional<std::uint32_t> ReadDword(
      const std::u16string& name) const = 0;
  [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> ReadBinary(
      const std::u16string& name) const = 0;
  [[nodiscard]] virtual std::optional<std::u16string> ReadString(
      const std::u16string& name) const = 0;
  [[nodiscard]] virtual std::vector<std::u16string> ValueNames() const = 0;
  virtual bool WriteDword(const std::u16string& name, std::uint32_t value) = 0;
  virtual bool WriteBinary(const std::u16string& name, const std::vector<std::uint8_t>& value) = 0;
  virtual bool WriteString(const std::u16string& name, const std::u16string& value) = 0;
};

// Key paths are absolute below the hive: "\Software\Stampwise\File Settings".
class Registry {
 public:
  virtual ~Registry() = default;
  virtual std::unique_ptr<RegistryKey> OpenKey(const std::u16string& path, bool create) = 0;
  virtual bool KeyExists(const std::u16string& path) = 0;
  virtual bool DeleteKey(const std::u16string& path) = 0;  // with everything below it
  // Makes the changes so far durable; empty on success, else what went wrong. Windows writes
  // through at once.
  virtual std::u16string Flush() { return {}; }
  // Why the stored settings could not be loaded (the file and the line), empty when they could.
  [[nodiscard]] virtual std::u16string LoadProblem() const { return {}; }
};

// The user's hive (on POSIX the file STAMPWISE_REGISTRY names, else the one under
// $XDG_CONFIG_HOME/Stampwise/).
std::unique_ptr<Registry> OpenUserRegistry();

// For a program that only reads the settings: every change is refused and the store is never
// written, not even to keep an unreadable file aside.
std::unique_ptr<Registry> OpenUserRegistryReadOnly();
// A settings file in the POSIX store's .reg format, read only as above, on every system.
std::unique_ptr<Registry> OpenRegistryFileReadOnly(const std::u16string& path);

}  // namespace stampwise::platform
