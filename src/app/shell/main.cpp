// stampwise-shell: hands a file manager's selection to stampwise through the hand-off event.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/shell/desktop_notice.h"
#include "app/shell/user_menus.h"
#include "platform/console.h"
#include "platform/handoff.h"
#include "platform/text.h"
#include "shell/launcher_options.h"
#include "shell/selection_text_builder.h"
#include "shell/shell.h"

namespace {

using stampwise::platform::PathFromNative;

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

// The link names the real binary, so a start through a symbolic link still gives the folder the
// program lies in.
std::filesystem::path OwnFolder() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// STAMPWISE_PROGRAM, else stampwise beside this program (installed), else in the build tree.
std::filesystem::path ProgramToStart() {
  // A variable that is set but empty counts as unset. A value that is given is returned without
  // checking that the program exists.
  if (const char* named = std::getenv("STAMPWISE_PROGRAM"); named != nullptr && named[0] != '\0') {
    return named;
  }
  std::error_code error;
  const auto own_folder = OwnFolder();
  std::filesystem::path beside = own_folder / "stampwise";
  if (std::filesystem::exists(beside, error)) return beside;
  // From /build/app/shell this gives /build/app/stampwise/stampwise: one folder up, then down into
  // the program's own.
  return own_folder.parent_path() / "stampwise" / "stampwise";
}

// Standard error, and the desktop's notifications when no terminal shows standard error: a
// launcher started from a file manager's menu would fail unseen otherwise.
int Fail(const std::string& message, int status = kFailed) {
  std::cerr << "stampwise-shell: " << message << "\n";
  if (!stampwise::platform::StandardErrorIsTerminal()) {
    (void)stampwise::shell_app::NotifyDesktop("Stampwise could not be started", message);
  }
  return status;
}

// Builds the selection text first, then creates the event, starts the program, waits for its
// signal and sends the text. A selection that cannot be built therefore throws before a program is
// started, which lets main say that nothing was handed over.
int HandOver(const stampwise::LauncherOptions& options) {
  std::error_code error;
  const std::u16string folder = PathFromNative(std::filesystem::current_path(error).string());
  if (error) return Fail("cannot determine the current folder: " + error.message());
  const auto absolute = [&folder](const std::u16string& path) {
    return stampwise::AbsolutePath(path, folder);
  };
  std::vector<std::u16string> paths;
  for (const auto& path : options.paths) paths.push_back(absolute(path));
  const std::u16string picked = options.picked ? absolute(*options.picked) : std::u16string();
  const std::u16string text = stampwise::BuildSelectionText(options.verb, picked, paths);

  // The event has to exist before the launch: a program that came up quickly would otherwise find
  // nothing to signal.
  const auto event =
      stampwise::platform::CreateHandoffEvent(stampwise::platform::kHandoffEventName);
  const std::filesystem::path program = ProgramToStart();
  const auto started = stampwise::platform::LaunchProgram(PathFromNative(program.string()), {});
  const auto seconds = std::to_string(options.timeout.count());
  // The callback lets the wait stop early once the program has ended, instead of using up the
  // timeout. HasEnded is then asked again to choose between the two messages.
  if (!event->WaitForSignal(options.timeout, [&started] { return !started->HasEnded(); })) {
    return Fail(started->HasEnded() ? program.string() + " ended before it asked for the selection"
                                    : program.string() + " did not ask for the selection within " +
                                          seconds + " seconds");
  }
  // The send gets the full timeout again, so with 10 seconds the two steps may take 20 together. A
  // result other than 1 counts as not delivered.
  if (event->SendText(text, options.timeout) != 1) {
    return Fail(program.string() + " did not take the selection");
  }
  return 0;
}

// The lines are printed only when both file managers are done: the whole list is returned before
// the loop starts, so a failure in the second prints nothing about the first.
int InstallMenus() {
  namespace shell_app = stampwise::shell_app;
  const std::filesystem::path installed = OwnFolder() / STAMPWISE_DATA_FROM_BIN;
  try {
    for (const std::string& line :
         shell_app::InstallUserMenus(installed, shell_app::UserMenuPlacesFromEnvironment())) {
      std::cout << line << "\n";
    }
  } catch (const shell_app::MenuInstallError& error) {
    return Fail(error.what());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::u16string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(PathFromNative(argv[i]));
  try {
    const auto options = stampwise::ParseLauncherArguments(arguments);
    if (options.help) {
      std::cout << stampwise::kLauncherUsage;
      return 0;
    }
    if (options.version) {
      std::cout << "stampwise-shell (Stampwise) " STAMPWISE_VERSION "\n";
      return 0;
    }
    if (options.install_menus) return InstallMenus();
    return HandOver(options);
  } catch (const stampwise::LauncherUsageError& error) {
    // Fail comes first so that the message stands above the usage text; the desktop notice carries
    // the message alone.
    const int status = Fail(error.what(), kUsageError);
    std::cerr << stampwise::kLauncherUsage;
    return status;
  } catch (const stampwise::SelectionError& error) {
    return Fail(std::string(error.what()) + "; nothing was handed over", kUsageError);
  } catch (const stampwise::platform::HandoffError& error) {
    return Fail(error.what());
  }
}
