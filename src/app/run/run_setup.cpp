#include "app/run/run_setup.h"

#include <exception>

#include "app/run/named_settings.h"
#include "app/run/selection_input.h"
#include "app/run/settings_source.h"
#include "engine/date_shape.h"
#include "engine/name_date_pattern.h"
#include "lang/language_choice.h"
#include "lang/messages.h"
#include "model/choice_lists.h"
#include "model/constants.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "shell/shell.h"

namespace stampwise::run {

namespace {

// The module start-up in its order: start time, language file, choice lists, message texts,
// then the root object with its defaults.
TData& StartModules() {
  SetStartTime(platform::LocalNow());
  SetLanguageFile(FindLanguageFile(UserLanguagePlaces()));
  BuildChoiceLists();
  KeepMessageTexts();
  return GlobalData();
}

std::u16string SelectionText(const RunOptions& options) {
  if (options.selection) return SelectionFromText(*options.selection);
  return SelectionFromPaths(options.paths);
}

void ApplySettings(TData& data, const RunOptions& options) {
  if (options.named.empty()) {
    ReadStoredSettings(data, options.settings_file);
  } else {
    // Named options start from the defaults and change only what they name.
    for (const std::u16string& assignment : NamedAssignments(options.named)) {
      ApplyOverride(data, ToUtf8(assignment));
    }
  }
  for (const std::string& assignment : options.overrides) ApplyOverride(data, assignment);
}

// A malformed pattern would leave the names to the built-in layouts alone: refused before the run.
void CheckDatePattern(const std::u16string& text, const char* group) {
  if (text.empty()) return;
  try {
    const NameDatePattern pattern(text);
  } catch (const EInvalidDatePattern& error) {
    throw UsageError(std::string(group) + "\\NameDatePattern: " + error.what());
  }
}

}  // namespace

TData& PrepareSettings(const RunOptions& options) {
  TData& data = StartModules();
  ApplySettings(data, options);
  return data;
}

TData& PrepareUndo(const RunOptions& options) {
  TData& data = StartModules();
  data.Run.Simulate = options.simulate;
  return data;
}

TData& PrepareRun(const RunOptions& options) {
  TData& data = StartModules();
  const std::u16string selection = SelectionText(options);
  ApplySettings(data, options);
  CheckDatePattern(data.Files.DatePattern, "File Settings");
  CheckDatePattern(data.Folders.DatePattern, "Folder Settings");

  // The settings run as they stand: unlike the window, which shows the selection's own
  // attributes and stamps for the user to edit, a console run takes nothing from the items.
  data.Shell.WMCopyData = selection;
  try {
    data.Shell.Analyse(data.Current);
  } catch (const SelectionError& error) {
    throw UsageError(error.what());
  }
  if (data.Shell.Items().empty()) {
    throw UsageError("the selection names no item (each path must be followed by '|')");
  }
  data.Run.Simulate = options.simulate;
  return data;
}

}  // namespace stampwise::run
