#pragma once
// The settings of a console run: the groups of the store, read only, and the command line's
// overrides of single stored values.
#include <optional>
#include <string>

namespace stampwise {
class TData;
}

namespace stampwise::run {

// Reads the global, folder and file settings from the user's store, or from settings_file, and
// never writes (no migration either). Throws UsageError for a malformed store or a value of
// the wrong type.
void ReadStoredSettings(TData& data, const std::optional<std::string>& settings_file);

// "Group\Name=value", the value written as the store keeps it (dates as YYYY-MM-DD HH:MM:SS).
// Throws UsageError for an unknown name or a value that does not fit it.
void ApplyOverride(TData& data, const std::string& assignment);

}  // namespace stampwise::run
