#pragma once
// TData: the root object that owns every record of the program; GlobalData is its one instance.
#include <memory>

#include "engine/current.h"
#include "engine/log.h"
#include "engine/run_state.h"
#include "model/records.h"
#include "shell/shell.h"

namespace stampwise {

namespace platform {
class Registry;
}

class TData {
 public:
  TShell Shell;
  TLog Log;
  TSettings Settings;
  TFolder Folders;
  TFile Files;
  std::u16string ConfigRoot;  // always empty
  TCurrent Current;
  TRun Run;

  // Settings persistence over the user's store (or the one given, for tests and tools).
  void ReadFileConfig(platform::Registry& registry);
  void ReadFolderConfig(platform::Registry& registry);
  void ReadSettingsConfig(platform::Registry& registry);
  void WriteFileConfig(platform::Registry& registry);
  void WriteFolderConfig(platform::Registry& registry);
  void WriteSettingsConfig(platform::Registry& registry);
  void MigrateAllConfig(platform::Registry& registry);
  void ReadAllConfig(platform::Registry& registry);
  void WriteAllConfig(platform::Registry& registry);
};

// Created at module start-up (after the start time, the language file and the choice lists).
TData& GlobalData();

}  // namespace stampwise
