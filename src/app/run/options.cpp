#include "app/run/options.h"

namespace stampwise::run {

namespace {

std::string TakeValue(const std::vector<std::string>& arguments, std::size_t& index) {
  const std::string& option = arguments[index];
  if (index + 1 >= arguments.size()) throw UsageError("option " + option + " needs a value");
  return arguments[++index];
}

}  // namespace

RunOptions ParseOptions(const std::vector<std::string>& arguments) {
  RunOptions options;
  bool only_paths = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (only_paths || argument.empty() || argument[0] != '-' || argument == "-") {
      options.paths.push_back(argument);
    } else if (argument == "--") {
      only_paths = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--simulate") {
      options.simulate = true;
    } else if (argument == "--selection") {
      options.selection = TakeValue(arguments, i);
    } else if (argument == "--settings") {
      options.settings_file = TakeValue(arguments, i);
    } else if (argument == "--set") {
      options.overrides.push_back(TakeValue(arguments, i));
    } else if (argument == "--report") {
      options.report_folder = TakeValue(arguments, i);
    } else {
      throw UsageError("unknown option " + argument + " (see --help)");
    }
  }
  if (options.help || options.version) return options;
  if (options.selection && !options.paths.empty()) {
    throw UsageError("give either paths or --selection, not both");
  }
  if (!options.selection && options.paths.empty()) {
    throw UsageError("nothing selected: give one or more paths or --selection (see --help)");
  }
  return options;
}

const char* UsageText() {
  return R"(Usage: stampwise-run [options] PATH...
       stampwise-run [options] --selection TEXT

Applies the saved Stampwise settings to the selected files and folders and prints the
summary log of the run.

Options:
  --selection TEXT   a selection text as the file manager hands it over (verb digit,
                     one separator character, each path followed by '|')
  --settings FILE    read the settings from this .reg file instead of the user's store
                     (the store is only read, never written)
  --set "KEY\NAME=VALUE"
                     override one stored value, e.g. --set "File Settings\Hidden=1";
                     dates are written YYYY-MM-DD HH:MM:SS; may be repeated
  --simulate         compute and report every change without writing anything
  --report DIR       write the summary and the success and failure lists into DIR
  --help             show this text
  --version          show the version

Exit status: 0 no item failed, 1 an item failed, 2 bad usage or bad input (nothing
changed), 3 an error ended the run.
)";
}

}  // namespace stampwise::run
