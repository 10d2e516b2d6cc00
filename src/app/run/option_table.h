#pragma once
// Every option of stampwise-run in one table: its names, its argument, what it does, and for the
// named options the stored settings it stands for. --help is made from it.
#include <span>
#include <string_view>

namespace stampwise::run {

enum class OptionKind {
  // The run itself.
  Help,
  Version,
  Simulate,
  Verbose,
  ListSettings,
  Selection,
  SettingsFile,
  Set,
  Report,
  Undo,  // --undo [RUN]: the value is optional
  ListRuns,
  // Named options: each stands for stored settings of files and of folders.
  Setting,      // fixed values: file and folder hold "Name=value" pairs separated by ';'
  Stamp,        // a date row: file and folder name the row ("Modified"); VALUE says how
  NameCase,     // --case WORD
  Include,      // a name pattern the item must match
  Exclude,      // a name pattern the item must not match
  FilesOnly,    // folders are left as they are
  FoldersOnly,  // files are left as they are
};

struct OptionSpec {
  std::string_view name;      // "--hidden"
  std::string_view alias;     // a short name ("-r") or ""
  std::string_view argument;  // "" when the option takes none
  OptionKind kind;
  // Named options: what the option sets in "File Settings" and in "Folder Settings"; empty
  // where it does not apply to that kind of item.
  std::u16string_view file;
  std::u16string_view folder;
  std::string_view help;
  std::string_view section = {};  // a heading before this option in --help
};

std::span<const OptionSpec> RunOptionTable();

// The option of this name or alias; null when there is none.
const OptionSpec* FindOption(std::string_view name);

bool IsNamedOption(OptionKind kind);

}  // namespace stampwise::run
