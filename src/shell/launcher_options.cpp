/*
 * Turns the launcher's arguments into a LauncherOptions in one pass from left to right. Words are
 * sorted into paths and options, and an option with a value takes the following word as well.
 * Rules that span several options are checked after the loop, so the order on the command line
 * does not matter to them. Bad input ends in a LauncherUsageError, and no partial result is
 * returned.
 */
#include "shell/launcher_options.h"

#include <charconv>

#include "platform/text.h"

namespace stampwise {

const char* const kLauncherUsage =
    "usage: stampwise-shell [--verb 0|1|2] [--picked PATH] [--timeout SECONDS] [--no-wait] "
    "[--] PATH...\n"
    "       stampwise-shell --install-menus\n"
    "  --verb 0   the selection's current properties (default)\n"
    "  --verb 1   the values of the picked item (--picked, else the first PATH)\n"
    "  --verb 2   the saved settings\n"
    "  --timeout  how long to wait for stampwise at each step (default 60)\n"
    "  --no-wait  accepted for scripts; the launcher never waits for stampwise to end\n"
    "  --install-menus  turn the Nautilus and Thunar menu entries on for this user\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

namespace {

// The whole text must be a decimal number within low and high, both included. The end check
// refuses trailing characters: "2x" parses as 2 but stops before the x. A number too big for int
// comes back as an error, and a leading plus or blank is refused too.
int ParseNumber(const std::u16string& text, const std::string& option, int low, int high) {
  const std::string narrow = ToUtf8(text);
  int value = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  if (narrow.empty() || error != std::errc() || end != narrow.data() + narrow.size() ||
      value < low || value > high) {
    throw LauncherUsageError(option + " needs a number from " + std::to_string(low) + " to " +
                             std::to_string(high) + ", not \"" + narrow + "\"");
  }
  return value;
}

}  // namespace

LauncherOptions ParseLauncherArguments(const std::vector<std::u16string>& arguments) {
  LauncherOptions options;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    // An empty argument and a lone "-" count as paths; testing for empty first keeps front()
    // valid.
    if (options_ended || argument.empty() || argument.front() != u'-' || argument == u"-") {
      options.paths.push_back(argument);
      continue;
    }
    // Moves the loop's own index on, so the value is not looked at again as an option or path. It
    // is taken whatever it looks like: "--picked --verb" picks "--verb".
    const auto value = [&]() -> const std::u16string& {
      if (i + 1 == arguments.size()) throw LauncherUsageError(ToUtf8(argument) + " needs a value");
      return arguments[++i];
    };
    if (argument == u"--") {
      options_ended = true;
    } else if (argument == u"--verb") {
      options.verb = ParseNumber(value(), "--verb", 0, 2);
    } else if (argument == u"--picked") {
      options.picked = value();
    } else if (argument == u"--timeout") {
      options.timeout = std::chrono::seconds(ParseNumber(value(), "--timeout", 1, 3600));
    } else if (argument == u"--no-wait") {
      // The launcher ends once the selection is taken; there is nothing else to skip.
    } else if (argument == u"--help" || argument == u"-h") {
      options.help = true;
    } else if (argument == u"--version") {
      options.version = true;
    } else if (argument == u"--install-menus") {
      options.install_menus = true;
    } else {
      throw LauncherUsageError("unknown option " + ToUtf8(argument));
    }
  }
  const bool handing_over = !options.help && !options.version && !options.install_menus;
  if (handing_over && options.paths.empty()) throw LauncherUsageError("no paths given");
  // The check for paths is repeated because --help, --version and --install-menus get here without
  // any, and front() needs one.
  if (options.verb == 1 && !options.picked && !options.paths.empty()) {
    options.picked = options.paths.front();
  }
  return options;
}

}  // namespace stampwise
