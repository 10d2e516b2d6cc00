/*
 * Binds the records owned by the root object to the free persistence functions: the read and write
 * members pass their own records along with the given registry, while migration passes the
 * registry alone and leaves the loaded records untouched.
 */
#include "shell/global_data.h"

#include "model/persistence.h"

namespace stampwise {

// The namespace qualifier is needed: an unqualified call here would find this one-parameter member
// and hide the free function of the same name.
void TData::ReadFileConfig(platform::Registry& registry) {
  stampwise::ReadFileConfig(Files, registry);
}
void TData::ReadFolderConfig(platform::Registry& registry) {
  stampwise::ReadFolderConfig(Folders, registry);
}
void TData::ReadSettingsConfig(platform::Registry& registry) {
  stampwise::ReadSettingsConfig(Settings, registry);
}
void TData::WriteFileConfig(platform::Registry& registry) {
  stampwise::WriteFileConfig(Files, registry);
}
void TData::WriteFolderConfig(platform::Registry& registry) {
  stampwise::WriteFolderConfig(Folders, registry);
}
void TData::WriteSettingsConfig(platform::Registry& registry) {
  stampwise::WriteSettingsConfig(Settings, registry);
}
void TData::MigrateAllConfig(platform::Registry& registry) {
  stampwise::MigrateAllConfig(registry);
}
void TData::ReadAllConfig(platform::Registry& registry) {
  stampwise::ReadAllConfig(Settings, Folders, Files, registry);
}
void TData::WriteAllConfig(platform::Registry& registry) {
  stampwise::WriteAllConfig(Settings, Folders, Files, registry);
}

TData& GlobalData() {
  // Built on first use, which the module start-up makes sure comes after the language file.
  static TData data;
  return data;
}

}  // namespace stampwise
