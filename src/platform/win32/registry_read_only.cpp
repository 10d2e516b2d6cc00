// The registry seen read only: every key and value can be read, nothing can be created,
// changed or deleted. A settings file in the .reg format is read the same way.
#include <windows.h>

#include <string>
#include <utility>

#include "platform/reg_file_registry.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

namespace {

// Gives the system's text for an error code without its closing period and line break, so that it
// can stand inside a longer message.
std::u16string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the pointer argument, which is why a pointer to a pointer is cast here. LocalFree
  // below releases it; after a failure the pointer is still null, which LocalFree accepts.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // A code without a system text falls back to its number, as in "error 1234".
  std::u16string message =
      length > 0 ? win32::Narrow16({text, length}) : u"error " + AsciiToU16(std::to_string(error));
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == u'\n' || message.back() == u'\r' || message.back() == u'.'))
    message.pop_back();
  return message;
}

// Reads the whole file into memory. The result tells three cases apart: no file (exists is false,
// no error), a file that could not be read (exists is true, with an error) and a file read to its
// end.
SettingsFileRead ReadSettingsFile(const std::u16string& path) {
  SettingsFileRead result;
  // Sharing everything lets other programs go on writing, renaming or deleting the file while it
  // is read.
  const win32::UniqueHandle file(CreateFileW(win32::Wide(path).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    // Only a missing file or folder counts as absent. Other failures, such as denied access, must
    // not pass for a file that is not there.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      result.exists = true;
      result.error = SystemMessage(error);
    }
    return result;
  }
  result.exists = true;
  std::uint8_t buffer[65536];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) {
      // The bytes read before the failure stay in the result, so the error has to be looked at
      // before they are used.
      result.error = SystemMessage(GetLastError());
      break;
    }
    // A successful read of zero bytes marks the end of the file.
    if (count == 0) break;
    result.bytes.insert(result.bytes.end(), buffer, buffer + count);
  }
  return result;
}

// Passes reads on to the key it owns and answers each write with false, without touching that key.
class ReadOnlyKey final : public RegistryKey {
 public:
  explicit ReadOnlyKey(std::unique_ptr<RegistryKey> key) : key_(std::move(key)) {}

  RegistryValueType TypeOf(const std::u16string& name) const override { return key_->TypeOf(name); }
  std::optional<std::uint32_t> ReadDword(const std::u16string& name) const override {
    return key_->ReadDword(name);
  }
  std::optional<std::vector<std::uint8_t>> ReadBinary(const std::u16string& name) const override {
    return key_->ReadBinary(name);
  }
  std::optional<std::u16string> ReadString(const std::u16string& name) const override {
    return key_->ReadString(name);
  }
  std::vector<std::u16string> ValueNames() const override { return key_->ValueNames(); }
  bool WriteDword(const std::u16string&, std::uint32_t) override { return false; }
  bool WriteBinary(const std::u16string&, const std::vector<std::uint8_t>&) override {
    return false;
  }
  bool WriteString(const std::u16string&, const std::u16string&) override { return false; }

 private:
  std::unique_ptr<RegistryKey> key_;
};

class ReadOnlyRegistry final : public Registry {
 public:
  explicit ReadOnlyRegistry(std::unique_ptr<Registry> store) : store_(std::move(store)) {}

  // The create flag is ignored and the store is always asked with false, so a missing key stays
  // missing and gives null. Wrapping the key here is what keeps a caller from reaching the
  // writable one.
  std::unique_ptr<RegistryKey> OpenKey(const std::u16string& path, bool) override {
    auto key = store_->OpenKey(path, false);
    if (!key) return nullptr;
    return std::make_unique<ReadOnlyKey>(std::move(key));
  }
  bool KeyExists(const std::u16string& path) override { return store_->KeyExists(path); }
  bool DeleteKey(const std::u16string&) override { return false; }
  std::u16string LoadProblem() const override { return store_->LoadProblem(); }

 private:
  std::unique_ptr<Registry> store_;
};

}  // namespace

std::unique_ptr<Registry> OpenUserRegistryReadOnly() {
  return std::make_unique<ReadOnlyRegistry>(OpenUserRegistry());
}

// The file is read once, here; the registry returned is built from those bytes and the read
// status.
std::unique_ptr<Registry> OpenRegistryFileReadOnly(const std::u16string& path) {
  return ReadOnlySettingsFile(path, ReadSettingsFile(path));
}

}  // namespace stampwise::platform
