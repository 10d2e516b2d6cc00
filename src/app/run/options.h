#pragma once
// The command line of stampwise-run.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/run/named_settings.h"

namespace stampwise::run {

// Bad usage or bad input: reported on standard error, exit status 2, nothing changed.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RunOptions {
  bool help = false;
  bool version = false;
  bool simulate = false;
  bool verbose = false;                      // a line per changed item on a real run too
  bool list_settings = false;                // show the stored settings instead of running
  std::vector<std::string> paths;            // as given, in order
  std::optional<std::string> selection;      // a selection text taken as it stands
  std::optional<std::string> settings_file;  // a .reg file read in place of the user's store
  std::vector<std::string> overrides;        // "Key\Value=text", in order
  std::optional<std::string> report_folder;
  std::vector<NamedChoice> named;  // in order; with any, the run starts from the defaults
  bool undo = false;
  std::optional<std::string> undo_run;  // the record named; the last run when none is
  bool list_runs = false;
};

// Throws UsageError for an unknown option, a missing argument, paths together with
// --selection, named options together with --settings, or --undo with anything but
// --simulate, --verbose and --report.
RunOptions ParseOptions(const std::vector<std::string>& arguments);

// Made from the option table.
std::string UsageText();

}  // namespace stampwise::run
