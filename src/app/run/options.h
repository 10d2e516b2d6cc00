#pragma once
// The command line of stampwise-run.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
  std::vector<std::string> paths;            // as given, in order
  std::optional<std::string> selection;      // a selection text taken as it stands
  std::optional<std::string> settings_file;  // a .reg file read in place of the user's store
  std::vector<std::string> overrides;        // "Key\Value=text", in order
  std::optional<std::string> report_folder;
};

// Throws UsageError for an unknown option, a missing argument, or paths together with
// --selection.
RunOptions ParseOptions(const std::vector<std::string>& arguments);

const char* UsageText();

}  // namespace stampwise::run
