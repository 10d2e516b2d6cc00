#pragma once
// A settings store seen read only: every key and value can be read, nothing can be created,
// changed or deleted, whoever asks. Wraps the Windows registry for the console front end.
#include <memory>

#include "platform/registry.h"

namespace stampwise::run {

class ReadOnlyRegistry : public platform::Registry {
 public:
  explicit ReadOnlyRegistry(std::unique_ptr<platform::Registry> store) : store_(std::move(store)) {}

  std::unique_ptr<platform::RegistryKey> OpenKey(const std::u16string& path, bool create) override;
  bool KeyExists(const std::u16string& path) override { return store_->KeyExists(path); }
  bool DeleteKey(const std::u16string&) override { return false; }
  std::u16string LoadProblem() const override { return store_->LoadProblem(); }

 private:
  std::unique_ptr<platform::Registry> store_;
};

}  // namespace stampwise::run
