// The registry seen read only: every key and value can be read, nothing can be created,
// changed or deleted.
#include "platform/registry.h"

#include <utility>

namespace stampwise::platform {

namespace {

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

std::unique_ptr<Registry> OpenRegistryFileReadOnly(const std::u16string&) { return nullptr; }

}  // namespace stampwise::platform
