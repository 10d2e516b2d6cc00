/*
 * Puts a wrapper around a settings store so that reads pass through and writes stop here. OpenKey
 * hands out a ReadOnlyKey, whose read methods forward to the key it owns. Its write methods return
 * false without touching that key.
 */
#include "app/run/read_only_registry.h"

namespace stampwise::run {

namespace {

class ReadOnlyKey : public platform::RegistryKey {
 public:
  explicit ReadOnlyKey(std::unique_ptr<platform::RegistryKey> key) : key_(std::move(key)) {}

  platform::RegistryValueType TypeOf(const std::u16string& name) const override {
    return key_->TypeOf(name);
  }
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
  std::unique_ptr<platform::RegistryKey> key_;
};

}  // namespace

// The caller's create flag is dropped and false passed on, so a lookup never asks the store for a
// new key.
std::unique_ptr<platform::RegistryKey> ReadOnlyRegistry::OpenKey(const std::u16string& path, bool) {
  auto key = store_->OpenKey(path, false);
  // A null key is returned as it is; wrapped, it would pass for an open key and fail at the first
  // read.
  if (!key) return nullptr;
  return std::make_unique<ReadOnlyKey>(std::move(key));
}

}  // namespace stampwise::run
