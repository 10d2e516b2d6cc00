#pragma once
// Settings persistence: each group of records in its key of the user's store.
// Reading stops at a value of the wrong type with a SettingsError naming it; values read before
// it keep their new contents. Writing a value, or making the store durable, that fails is a
// SettingsError too; a key that cannot be created is skipped.
#include "model/records.h"
#include "model/settings_error.h"
#include "platform/registry.h"

namespace stampwise {

void ReadFileConfig(TFile& files, platform::Registry& registry);
void ReadFolderConfig(TFolder& folders, platform::Registry& registry);
void ReadSettingsConfig(TSettings& settings, platform::Registry& registry);

// Each replaces its group's key (and "List" key) as a whole and flushes the store.
void WriteFileConfig(const TFile& files, platform::Registry& registry);
void WriteFolderConfig(const TFolder& folders, platform::Registry& registry);
void WriteSettingsConfig(const TSettings& settings, platform::Registry& registry);

// Deletes the legacy key and stores the program's version.
void MigrateAllConfig(platform::Registry& registry);

// Migration, then the global, folder and file groups.
void ReadAllConfig(TSettings& settings, TFolder& folders, TFile& files,
                   platform::Registry& registry);
// The file and folder groups when their save flags are set; the global group always.
void WriteAllConfig(const TSettings& settings, const TFolder& folders, const TFile& files,
                    platform::Registry& registry);

}  // namespace stampwise
