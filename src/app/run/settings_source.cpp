#include "app/run/settings_source.h"

#include <memory>

#include "app/run/options.h"
#include "model/persistence.h"
#include "model/set_stored_value.h"
#ifdef _WIN32
#include "app/run/read_only_registry.h"
#else
#include "platform/posix/registry_file.h"
#endif
#include "platform/text.h"
#include "shell/global_data.h"

namespace stampwise::run {

namespace {

// Read only: the store refuses every change and never moves an unreadable file aside.
std::unique_ptr<platform::Registry> OpenStore(const std::optional<std::string>& settings_file) {
#ifdef _WIN32
  if (settings_file)
    throw UsageError("--settings needs a .reg file store; Windows reads the registry");
  auto store = std::make_unique<ReadOnlyRegistry>(platform::OpenUserRegistry());
  const std::u16string path = u"the registry";
#else
  const std::u16string path = settings_file ? platform::PathFromNative(*settings_file)
                                            : platform::posix::UserRegistryPath();
  auto store = platform::posix::OpenRegistryFile(path, platform::posix::RegistryAccess::ReadOnly);
#endif
  if (!store) throw UsageError("cannot open the settings " + ToUtf8(path));
  if (const std::u16string problem = store->LoadProblem(); !problem.empty()) {
    throw UsageError("the settings cannot be read: " + ToUtf8(problem));
  }
  return store;
}

}  // namespace

void ReadStoredSettings(TData& data, const std::optional<std::string>& settings_file) {
  const auto store = OpenStore(settings_file);
  // The groups only: the migration of a full read would write to the store.
  try {
    ReadSettingsConfig(data.Settings, *store);
    ReadFolderConfig(data.Folders, *store);
    ReadFileConfig(data.Files, *store);
  } catch (const SettingsError& error) {
    throw UsageError("the settings cannot be read: " + std::string(error.what()));
  }
}

void ApplyOverride(TData& data, const std::string& assignment) {
  std::u16string error;
  if (!SetStoredValue(FromUtf8(assignment), data.Settings, data.Folders, data.Files, error)) {
    throw UsageError("--set " + assignment + ": " + ToUtf8(error));
  }
}

}  // namespace stampwise::run
