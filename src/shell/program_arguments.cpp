/*
 * Decides how the program starts from its command line. Requests for help or version are answered
 * first, then the options are separated from the other parameters. What is left becomes at most
 * one start-up parameter, a selection text, either built here from paths or passed through as
 * received. With nothing left, the request stays a plain start without parameters, or asks for the
 * chooser if --choose was given.
 */
#include "shell/program_arguments.h"

#include "platform/text.h"
#include "shell/selection_text_builder.h"
#include "shell/shell.h"

namespace stampwise {

const char* const kProgramUsage =
    "Usage: stampwise [PATH...]\n"
    "       stampwise --choose [PATH...]\n"
    "       stampwise SELECTION-TEXT\n"
    "\n"
    "Opens the Stampwise window on the given files and folders (the plain command of the file\n"
    "manager's menu). Started without a parameter it takes the selection from the menu's\n"
    "launcher, stampwise-shell; one parameter that names no existing item is a selection text\n"
    "as the launcher builds it.\n"
    "\n"
    "Options:\n"
    "  --choose    with no PATH, first offer a chooser for files and folders (the\n"
    "              application menu's start)\n"
    "  --help      show this help and end\n"
    "  --version   show the version and end\n"
    "  --          the parameters after it are paths\n";

namespace {

// A lone "-" is not an option and goes on as an ordinary parameter.
bool IsOption(const std::u16string& argument) {
  return argument.size() > 1 && argument.front() == u'-';
}

bool IsHelp(const std::u16string& argument) { return argument == u"--help" || argument == u"-h"; }

}  // namespace

std::u16string PlainSelectionText(const std::vector<std::u16string>& paths,
                                  const std::u16string& folder) {
  std::vector<std::u16string> absolute;
  for (const auto& path : paths) {
    if (path.empty()) throw SelectionError("An empty path cannot be handed over");
    absolute.push_back(AbsolutePath(path, folder));
  }
  return BuildSelectionText(0, u"", absolute);
}

// The first match wins, and it also wins over unknown options, which are not checked here.
// Stopping at "--" lets a file named "--help" be opened.
std::optional<ProgramAction> TextOnlyRequest(const std::vector<std::u16string>& arguments) {
  for (const auto& argument : arguments) {
    if (argument == u"--") break;
    if (IsHelp(argument)) return ProgramAction::ShowHelp;
    if (argument == u"--version") return ProgramAction::ShowVersion;
  }
  return std::nullopt;
}

ProgramRequest ParseProgramArguments(const std::vector<std::u16string>& arguments,
                                     const std::u16string& folder, const ItemExists& exists) {
  ProgramRequest request;
  if (const auto text = TextOnlyRequest(arguments)) {
    request.action = *text;
    return request;
  }
  std::vector<std::u16string> rest;
  bool choose = false;
  bool only_paths = false;
  for (const auto& argument : arguments) {
    // Once "--" has been seen, everything counts as a path, even a second "--".
    if (only_paths || !IsOption(argument)) {
      rest.push_back(argument);
    } else if (argument == u"--") {
      only_paths = true;
    } else if (argument == u"--choose") {
      choose = true;
    } else {
      throw ProgramUsageError("unknown option " + ToUtf8(argument) + " (see --help)");
    }
  }
  if (choose && rest.empty()) {
    request.action = ProgramAction::ChoosePaths;
    return request;
  }
  if (rest.empty()) return request;
  // The order matters: the disk is asked only about a single parameter given without --choose or
  // "--". So "a.txt" becomes a plain selection if it exists and is otherwise passed on unchanged
  // as a selection text, whereas "-- a.txt" is a path either way.
  const bool paths =
      choose || only_paths || rest.size() > 1 || exists(AbsolutePath(rest.front(), folder));
  request.startup_parameters.push_back(paths ? PlainSelectionText(rest, folder) : rest.front());
  return request;
}

}  // namespace stampwise
