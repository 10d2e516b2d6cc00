#include "app/run/settings_source.h"

#include <memory>

#include "app/run/options.h"
#include "model/persistence.h"
#include "model/set_stored_value.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shell/global_data.h"

namespace stampwise::run {

namespace {

// A settings file named on the command line must be there to be read: a missing one would run
// on the defaults unnoticed, and a device or a FIFO would never end.
void CheckSettingsFile(const std::string& settings_file) {
  const auto read =
      platform::ReadUserFile(platform::PathFromNative(settings_file), platform::kMaxUserFileSize);
  if (!read.ok()) {
    throw UsageError("cannot read the settings file " + settings_file + ": " +
                     read.error().message());
  }
}

// Read only: the store refuses every change and never moves an unreadable file aside.
std::unique_ptr<platform::Registry> OpenStore(const std::optional<std::string>& settings_file) {
  if (settings_file) CheckSettingsFile(*settings_file);
  auto store = settings_file
                   ? platform::OpenRegistryFileReadOnly(platform::PathFromNative(*settings_file))
                   : platform::OpenUserRegistryReadOnly();
  if (!store) {
    throw UsageError(settings_file ? "cannot open the settings file " + *settings_file
                                   : std::string("cannot open the settings"));
  }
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
