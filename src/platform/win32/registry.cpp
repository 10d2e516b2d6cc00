/*
 * Implements the settings store on the registry hive of the current user. The registry object
 * turns a path into an open key object, which owns its handle and reads or writes single values
 * until it is destroyed. Reads are strict about type: a missing value, a failed call and a value
 * of another type all come back as no value. Writes report success as a bool.
 */
#include "platform/registry.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace stampwise::platform {

namespace {

using win32::Wide;

// Key paths begin with a backslash; the API wants them relative to the hive.
std::wstring SubKey(const std::u16string& path) {
  std::u16string_view view(path);
  while (!view.empty() && view.front() == u'\\') view.remove_prefix(1);
  return Wide(view);
}

// Owns the open handle and closes it on destruction. Copying is barred because two copies would
// close the same handle twice.
class Win32RegistryKey final : public RegistryKey {
 public:
  explicit Win32RegistryKey(HKEY key) : key_(key) {}
  ~Win32RegistryKey() override { RegCloseKey(key_); }
  Win32RegistryKey(const Win32RegistryKey&) = delete;
  Win32RegistryKey& operator=(const Win32RegistryKey&) = delete;

  // None means that the query failed, as for a missing value. Types with no reader here, such as
  // REG_EXPAND_SZ or REG_QWORD, give Other.
  RegistryValueType TypeOf(const std::u16string& name) const override {
    DWORD type = 0;
    if (RegQueryValueExW(key_, Wide(name).c_str(), nullptr, &type, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      return RegistryValueType::None;
    }
    switch (type) {
      case REG_DWORD: return RegistryValueType::Dword;
      case REG_BINARY: return RegistryValueType::Binary;
      case REG_SZ: return RegistryValueType::String;
      default: return RegistryValueType::Other;
    }
  }

  std::optional<std::uint32_t> ReadDword(const std::u16string& name) const override {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The size passed in limits the copy to four bytes, so longer data makes the call fail instead
    // of overrunning the variable.
    if (RegQueryValueExW(key_, Wide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
      return std::nullopt;
    }
    return value;
  }

  std::optional<std::vector<std::uint8_t>> ReadBinary(const std::u16string& name) const override {
    auto raw = ReadRaw(name, REG_BINARY);
    if (!raw) return std::nullopt;
    return raw;
  }

  // Takes REG_SZ only; a REG_EXPAND_SZ value gives no value.
  std::optional<std::u16string> ReadString(const std::u16string& name) const override {
    auto raw = ReadRaw(name, REG_SZ);
    if (!raw) return std::nullopt;
    // The size is in bytes, two for each UTF-16 unit; an odd last byte is dropped.
    std::u16string text(raw->size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
      // The low byte comes first: 0x41 0x00 becomes 0x0041, the letter A. Stored strings may or
      // may not carry a terminator, so trailing zeros are then removed.
      text[i] = static_cast<char16_t>((*raw)[2 * i] | ((*raw)[2 * i + 1] << 8));
    }
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return text;
  }

  std::vector<std::u16string> ValueNames() const override {
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
      wchar_t name[16384];
      // Registry value names have at most 16383 characters, so this holds the longest one with its
      // terminator. The call overwrites the length with that of the name found, hence it is set
      // anew in each round.
      DWORD length = 16384;
      if (RegEnumValueW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        // Ends the list at the last value, and also at any other failure, with the names gathered
        // so far.
        break;
      }
      names.push_back(win32::Narrow16(std::wstring_view(name, length)));
    }
    return names;
  }

  bool WriteDword(const std::u16string& name, std::uint32_t value) override {
    const DWORD data = value;
    return RegSetValueExW(key_, Wide(name).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&data), sizeof(data)) == ERROR_SUCCESS;
  }

  bool WriteBinary(const std::u16string& name, const std::vector<std::uint8_t>& value) override {
    return RegSetValueExW(key_, Wide(name).c_str(), 0, REG_BINARY, value.data(),
                          static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
  }

  bool WriteString(const std::u16string& name, const std::u16string& value) override {
    const std::wstring data = Wide(value);
    // REG_SZ data includes its terminator and is counted in bytes: "ab" is written as (2 + 1) * 2
    // = 6 bytes.
    return RegSetValueExW(key_, Wide(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }

 private:
  // Asks for type and size first, then for the data. ReadBinary and ReadString differ only in the
  // type they want and in what they do with the bytes.
  std::optional<std::vector<std::uint8_t>> ReadRaw(const std::u16string& name, DWORD wanted) const {
    const std::wstring wide_name = Wide(name);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key_, wide_name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        type != wanted) {
      return std::nullopt;
    }
    std::vector<std::uint8_t> data(size);
    // If the value has grown since the first call, the buffer is too small and the read fails
    // rather than return part of it.
    if (RegQueryValueExW(key_, wide_name.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    // The second call reports the bytes it really copied, which may be fewer when the value has
    // shrunk.
    data.resize(size);
    return data;
  }

  HKEY key_;
};

class Win32Registry final : public Registry {
 public:
  // With create set, a missing key is made along with its missing parents, and an existing one is
  // simply opened. Null means the key could not be opened.
  std::unique_ptr<RegistryKey> OpenKey(const std::u16string& path, bool create) override {
    HKEY key = nullptr;
    const std::wstring sub_key = SubKey(path);
    LSTATUS status =
        create ? RegCreateKeyExW(HKEY_CURRENT_USER, sub_key.c_str(), 0, nullptr, 0,
                                 KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
               : RegOpenKeyExW(HKEY_CURRENT_USER, sub_key.c_str(), 0, KEY_READ | KEY_WRITE, &key);
    // A key the user may only read is still read; its writes then fail one by one.
    if (!create && status == ERROR_ACCESS_DENIED) {
      status = RegOpenKeyExW(HKEY_CURRENT_USER, sub_key.c_str(), 0, KEY_READ, &key);
    }
    if (status != ERROR_SUCCESS) return nullptr;
    return std::make_unique<Win32RegistryKey>(key);
  }

  // Tests by opening for reading, so a key the user may not read counts as absent.
  bool KeyExists(const std::u16string& path) override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SubKey(path).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  // True only when the removal succeeded and the key can no longer be opened. A key that was not
  // there gives false.
  bool DeleteKey(const std::u16string& path) override {
    // Given a sub-key, RegDeleteTreeW removes the key itself with everything below it.
    return RegDeleteTreeW(HKEY_CURRENT_USER, SubKey(path).c_str()) == ERROR_SUCCESS &&
           !KeyExists(path);
  }
};

}  // namespace

std::unique_ptr<Registry> OpenUserRegistry() { return std::make_unique<Win32Registry>(); }

}  // namespace stampwise::platform
