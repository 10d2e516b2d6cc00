#pragma once
// The command line of the desktop program stampwise:
//   (nothing)             the file manager's launcher hands the selection over (or the hint)
//   PATH...               several parameters, or one naming an existing item: the plain command
//   SELECTION-TEXT        one other parameter: a selection text as the launcher builds it
//   --choose [PATH...]    the application menu's start: the PATHs, or a chooser when none
//   --help, --version
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace stampwise {

class ProgramUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ProgramAction { Start, ChoosePaths, ShowHelp, ShowVersion };

struct ProgramRequest {
  ProgramAction action = ProgramAction::Start;
  // For Start: the start-up sequence's parameters, none (the hand-off) or one selection text.
  std::vector<std::u16string> startup_parameters;
};

// --help or --version before any "--": texts that need no display, so main() answers them before
// the windowing layer starts.
[[nodiscard]] std::optional<ProgramAction> TextOnlyRequest(
    const std::vector<std::u16string>& arguments);

// Whether an absolute path names an item (a link counts itself).
using ItemExists = std::function<bool(const std::u16string& path)>;

// arguments: without the program name; folder: the working folder, for relative paths.
// Throws ProgramUsageError for an unknown option and SelectionError for a path that cannot be
// handed over.
[[nodiscard]] ProgramRequest ParseProgramArguments(const std::vector<std::u16string>& arguments,
                                                   const std::u16string& folder,
                                                   const ItemExists& exists);

// The plain command (verb 0) over the paths, each made absolute against folder.
[[nodiscard]] std::u16string PlainSelectionText(const std::vector<std::u16string>& paths,
                                                const std::u16string& folder);

extern const char* const kProgramUsage;

}  // namespace stampwise
