#pragma once
// The named options of a run as the stored settings they stand for.
#include <string>
#include <vector>

#include "app/run/option_table.h"

namespace stampwise::run {

struct NamedChoice {
  const OptionSpec* option;
  std::string value;  // its argument, when it takes one
};

// "File Settings\Name=value" and "Folder Settings\Name=value" assignments that turn the
// defaults into what the choices ask, every date row not named left on "No changes". Throws
// UsageError for a value that fits no form, rows given different offsets (the settings hold one
// set of offsets), both --include and --exclude, or both --files-only and --folders-only.
std::vector<std::u16string> NamedAssignments(const std::vector<NamedChoice>& choices);

}  // namespace stampwise::run
