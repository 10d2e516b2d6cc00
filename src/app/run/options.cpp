/*
 * Reads the command line into RunOptions and builds the help text, both with the option table.
 * ParseOptions walks the arguments once through an ArgumentReader: paths are kept as given, and
 * what looks like an option goes to TakeOption, which finds its entry, fetches a value from the
 * same reader where one is due and lets Take store it. Conflicts between options are checked after
 * the walk, so they are found in whatever order the options were given. Bad usage ends in a
 * UsageError.
 */
#include "app/run/options.h"

#include "app/run/option_table.h"
#include "model/nearest_names.h"
#include "platform/text.h"

namespace stampwise::run {

namespace {

constexpr std::size_t kHelpColumn = 26;
constexpr std::size_t kHelpWidth = 92;

// A cursor over the arguments, shared by ParseOptions and TakeOption so that a value taken by an
// option is not seen again as a path. It holds a reference, so the vector must outlive it.
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  [[nodiscard]] bool Done() const { return next_ >= arguments_.size(); }
  // The next argument when it is a value rather than an option.
  [[nodiscard]] std::optional<std::string> OptionalValue() {
    // An argument with a leading dash stays unread and is parsed next as an option: --undo
    // --simulate names no run.
    if (Done() || arguments_[next_].starts_with('-')) return std::nullopt;
    return Next();
  }
  // Precondition: Done() is false.
  const std::string& Next() { return arguments_[next_++]; }
  // Takes the next argument even when it starts with a dash, which --modified -1d3h needs.
  std::string Value(const std::string& option) {
    if (Done()) throw UsageError("option " + option + " needs a value");
    return Next();
  }

 private:
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
};

void Take(RunOptions& options, const OptionSpec& option, const std::string& value) {
  switch (option.kind) {
    case OptionKind::Help: options.help = true; break;
    case OptionKind::Version: options.version = true; break;
    case OptionKind::Simulate: options.simulate = true; break;
    case OptionKind::Verbose: options.verbose = true; break;
    case OptionKind::ListSettings: options.list_settings = true; break;
    case OptionKind::Selection: options.selection = value; break;
    case OptionKind::SettingsFile: options.settings_file = value; break;
    case OptionKind::Set: options.overrides.push_back(value); break;
    case OptionKind::Report: options.report_folder = value; break;
    case OptionKind::ListRuns: options.list_runs = true; break;
    case OptionKind::Undo:
      options.undo = true;
      // An empty name, from a bare --undo or from --undo=, leaves undo_run unset, which stands for
      // the last run.
      if (!value.empty()) options.undo_run = value;
      break;
    // The kinds not listed above are the named options. The stored pointer stays valid because the
    // entry lives in the static table.
    default: options.named.push_back({&option, value}); break;
  }
}

// The options nearest to a mistyped one.
std::string Suggestion(const std::string& typed) {
  std::vector<NameCandidate> candidates;
  for (const OptionSpec& option : RunOptionTable()) {
    candidates.push_back({FromUtf8(option.name), FromUtf8(option.name)});
  }
  std::string text;
  for (const std::u16string& name : NearestNames(FromUtf8(typed), candidates)) {
    text += (text.empty() ? "; did you mean " : " or ") + ToUtf8(name);
  }
  return text.empty() ? " (see --help)" : text + "?";
}

// "--name", "--name VALUE", "--name=VALUE", "-r", and short ones together ("-rv").
void TakeOption(RunOptions& options, const std::string& argument, ArgumentReader& reader) {
  const std::size_t equals = argument.find('=');
  const bool long_form = argument.starts_with("--");
  // Only the long form splits at '=', and only at the first one: --set=File Settings\Hidden=1
  // gives the name --set and the value File Settings\Hidden=1.
  const std::string name = long_form ? argument.substr(0, equals) : argument;
  if (const OptionSpec* option = FindOption(name)) {
    // The value of --undo is optional, so it is handled before the test on the argument text,
    // which would make a value compulsory.
    if (option->kind == OptionKind::Undo) {
      const auto value = long_form && equals != std::string::npos
                             ? std::optional(argument.substr(equals + 1))
                             : reader.OptionalValue();
      Take(options, *option, value.value_or(std::string()));
    } else if (option->argument.empty()) {
      if (long_form && equals != std::string::npos) {
        throw UsageError("option " + name + " takes no value");
      }
      Take(options, *option, {});
    } else {
      Take(options, *option,
           long_form && equals != std::string::npos ? argument.substr(equals + 1)
                                                    : reader.Value(name));
    }
    return;
  }
  // Joined short options are checked letter by letter and taken only once all are known and need
  // no value, so -rx fails without setting -r first.
  if (!long_form && argument.size() > 2) {
    for (std::size_t i = 1; i < argument.size(); ++i) {
      const OptionSpec* option = FindOption(std::string("-") + argument[i]);
      if (option == nullptr || !option->argument.empty()) break;
      if (i + 1 == argument.size()) {
        for (std::size_t j = 1; j < argument.size(); ++j) {
          Take(options, *FindOption(std::string("-") + argument[j]), {});
        }
        return;
      }
    }
  }
  throw UsageError("unknown option " + argument + Suggestion(name));
}

// Text broken into lines of at most width, each after indent spaces.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t first_used) {
  std::string out;
  // The width already filled on the first line. Below the indent it is padded up: after the 17
  // columns of "  -r, --recursive", an indent of 26 adds 9 spaces.
  std::size_t column = first_used;
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    // The 1 counts the space before the word. A word that starts a line is not moved again, so one
    // too long for the width overruns it.
    if (column > indent && column + 1 + word.size() > kHelpWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    } else if (column < indent) {
      out += std::string(indent - column, ' ');
      column = indent;
    }
    out += word;
    column += word.size();
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return out;
}

}  // namespace

RunOptions ParseOptions(const std::vector<std::string>& arguments) {
  RunOptions options;
  bool only_paths = false;
  ArgumentReader reader(arguments);
  while (!reader.Done()) {
    const std::string& argument = reader.Next();
    // After -- everything is a path, even text with a leading dash. A lone - and an empty argument
    // count as paths too.
    if (only_paths || argument.empty() || argument[0] != '-' || argument == "-") {
      options.paths.push_back(argument);
    } else if (argument == "--") {
      only_paths = true;
    } else {
      TakeOption(options, argument, reader);
    }
  }
  // Help and version skip the checks below, though an unknown option has already thrown by now.
  if (options.help || options.version) return options;
  if (!options.named.empty() && options.settings_file) {
    throw UsageError(
        "named options start from the defaults, --settings runs a settings file: give one or "
        "the other");
  }
  if (options.selection && !options.paths.empty()) {
    throw UsageError("give either paths or --selection, not both");
  }
  // Listing needs no paths, so it returns before the test for an empty selection; undo does the
  // same further down.
  if (options.list_settings || options.list_runs) return options;
  if (options.undo) {
    if (options.selection || !options.paths.empty() || options.settings_file ||
        !options.overrides.empty() || !options.named.empty()) {
      throw UsageError("--undo takes only a run's name, --simulate, --verbose and --report");
    }
    return options;
  }
  if (!options.selection && options.paths.empty()) {
    throw UsageError("nothing selected: give one or more paths or --selection (see --help)");
  }
  // Checked now, so that a mistyped value is reported before anything is read.
  (void)NamedAssignments(options.named);
  return options;
}

std::string UsageText() {
  std::string text = R"(Usage: stampwise-run [OPTION...] PATH...
       stampwise-run [OPTION...] --selection TEXT
       stampwise-run [--simulate] --undo [RUN]

Changes the attributes, name case, time stamps and photo dates of the selected files and
folders (and of the files inside selected folders) and prints the summary of the run.
)";
  for (const OptionSpec& option : RunOptionTable()) {
    if (!option.section.empty()) text += "\n" + Wrapped(option.section, 0, 0) + "\n";
    std::string names = "  " + std::string(option.name);
    if (!option.alias.empty()) names = "  " + std::string(option.alias) + ", " + names.substr(2);
    if (!option.argument.empty()) names += " " + std::string(option.argument);
    // The 1 keeps at least one space before the help. The names of --set fill 26 columns, so its
    // help starts on the next line.
    if (names.size() + 1 > kHelpColumn) {
      text += names + "\n" + Wrapped(option.help, kHelpColumn, 0) + "\n";
    } else {
      text += names + Wrapped(option.help, kHelpColumn, names.size()) + "\n";
    }
  }
  text += R"(
Examples:
  stampwise-run -n --modified photo -r ~/Pictures   date photos by the date taken: look first
  stampwise-run --photo-date +1h10m *.jpg           the camera was 1 h 10 min behind
  stampwise-run --hidden --include '*.bak' --files-only -r ~/Documents
                                                    hide backups in the file manager

Exit status: 0 no item failed, 1 an item failed, 2 bad usage or bad input (nothing
changed), 3 an error ended the run.
)";
  return text;
}

}  // namespace stampwise::run
