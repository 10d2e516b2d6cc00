// stampwise-run: the saved settings applied to a selection from the console.
#include <clocale>
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run/console_observer.h"
#include "app/run/options.h"
#include "app/run/run_list.h"
#include "app/run/run_setup.h"
#include "app/run/settings_listing.h"
#include "engine/process.h"
#include "engine/random_source.h"
#include "engine/recorded_run.h"
#include "engine/report_files.h"
#include "engine/run_history.h"
#include "lang/messages.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "shell/startup.h"

namespace stampwise::run {

namespace {

// The exit codes: 1 when the run finished but items failed, 2 when the input could not be used, 3
// when an error ended the work.
constexpr int kNoFailure = 0;
constexpr int kItemFailed = 1;
constexpr int kBadInput = 2;
constexpr int kRunEnded = 3;

// The first interrupt ends the run after the item in hand, with its summary; a second one ends
// the program at once.
void OnInterrupt(int signal) {
  // Only a flag is set, since little else is allowed in a signal handler. The run sees it at its
  // next pending-events call.
  ConsoleObserver::RequestCancel();
  std::signal(signal, SIG_DFL);
}

// The folder is made with its parents, as "mkdir -p" would, before the run touches anything.
void CreateReportFolder(const std::string& folder) {
  std::error_code error;
  const std::string_view bytes(folder);
  // The bytes are copied unchanged into a u8string so that the path is read as UTF-8. A folder
  // that exists already is no error.
  std::filesystem::create_directories(std::u8string(bytes.begin(), bytes.end()), error);
  if (error) {
    throw UsageError("cannot create the report folder " + folder + ": " + error.message());
  }
}

// The empty u"" in front makes the whole joined literal UTF-16.
constexpr std::u16string_view kProgramVersion = u"" STAMPWISE_VERSION;

// ReportFiles stays where it was made: it holds its open files.
void OpenReports(const RunOptions& options, std::optional<ReportFiles>& reports) {
  if (!options.report_folder) return;
  CreateReportFolder(*options.report_folder);
  try {
    reports.emplace(platform::PathFromNative(*options.report_folder),
                    Messages().MSG_GLLogName + u".txt", Messages());
  } catch (const std::exception& error) {
    throw UsageError(error.what());
  }
}

// The result points into the optional, so call this after OpenReports and leave reports in place
// while the observer is used.
ConsoleTargets TargetsOf(const RunOptions& options, std::optional<ReportFiles>& reports) {
  return {std::cout,
          std::cerr,
          platform::StandardErrorIsTerminal(),
          reports ? &*reports : nullptr,
          options.simulate || options.verbose,
          platform::IncludeTrailingDelimiter(platform::WorkingFolder())};
}

int Outcome(const TRun& run) {
  // Standard output holds the summary exactly as the window shows it; say it apart here.
  if (run.Simulate) std::cerr << "stampwise-run: simulation, nothing was written\n";
  // Files and folders count together: 0 failed files and 2 failed folders give exit code 1.
  return run.FIFailed + run.FOFailed > 0 ? kItemFailed : kNoFailure;
}

int Execute(const RunOptions& options) {
  TData& data = PrepareRun(options);
  std::optional<ReportFiles> reports;
  // Opened before the run starts, so an unusable report folder stops the program while the items
  // are still untouched.
  OpenReports(options, reports);
  // The rows of the log as text are for the report files alone.
  data.Log.KeepsTexts = reports.has_value();
  ConsoleObserver observer(data.Run, data.Log, data.Shell.Items(), data.Settings,
                           TargetsOf(options, reports));
  RandomSource random;
  // Installed only now: an interrupt during the preparation still ends the program in the default
  // way.
  std::signal(SIGINT, OnInterrupt);
  try {
    const auto recorded =
        ExecuteRecordedRun({data.Shell.Items(), data.Files, data.Folders, data.Current, data.Run,
                            data.Log, data.Shell.IsNTFS(), random, observer},
                           std::u16string(kProgramVersion));
    // Says only that the record is missing. The exit code still comes from the item counters, so a
    // run without failures returns 0 even then.
    if (!recorded.ok()) {
      std::cerr << "stampwise-run: the run was not recorded and cannot be undone: "
                << recorded.error().message() << '\n';
    }
  } catch (const std::exception& error) {
    // Standard output is buffered, so it is flushed first to keep the summary lines ahead of the
    // error on a shared terminal.
    std::cout.flush();
    observer.ClearProgress();
    std::cerr << "stampwise-run: the run ended: " << error.what() << '\n';
    // The reports are finished on this path too, so they keep the items handled before the error.
    if (reports) reports->Finish();
    return kRunEnded;
  }
  if (reports) reports->Finish();
  return Outcome(data.Run);
}

// Takes a recorded run back, with the same observer and reports as Execute. Errors come back in
// the result here, while an exception goes on to the handlers in main.
int Undo(const RunOptions& options) {
  TData& data = PrepareUndo(options);
  // An unresolved name and a name without a record both end as bad input, before any report file
  // is opened.
  const auto record = ResolveRunName(options.undo_run.value_or(std::string()));
  if (!record.ok()) throw UsageError("no recorded run to undo (see --list-runs)");
  const auto run = FindRecordedRun(*record);
  if (!run) throw UsageError("no recorded run " + *record + " (see --list-runs)");
  std::optional<ReportFiles> reports;
  OpenReports(options, reports);
  data.Log.KeepsTexts = reports.has_value();
  // The observer keeps a reference to this list, so it needs a named object that lasts until the
  // undo is over.
  const TStringList selection = run->header.selection;
  ConsoleObserver observer(data.Run, data.Log, selection, data.Settings,
                           TargetsOf(options, reports));
  std::signal(SIGINT, OnInterrupt);
  const auto undone = ExecuteUndo(*record, data.Current, data.Run, data.Log, observer,
                                  std::u16string(kProgramVersion));
  // Comes before the check of the result, so one call covers success and failure.
  if (reports) reports->Finish();
  if (!undone.ok()) {
    std::cout.flush();
    observer.ClearProgress();
    std::cerr << "stampwise-run: the undo ended: " << undone.error().message() << '\n';
    return kRunEnded;
  }
  return Outcome(data.Run);
}

}  // namespace

}  // namespace stampwise::run

int main(int argc, char** argv) {
  using namespace stampwise::run;
  // Takes the locale from the user's environment; until then a C program runs in the "C" locale.
  std::setlocale(LC_ALL, "");
  // Comes before the options are parsed, so it happens even for --help or a wrong option. Its text
  // goes to standard error and does not alter the exit code.
  if (const std::u16string recovered = stampwise::RecoverInterruptedSteps(); !recovered.empty()) {
    std::cerr << "stampwise-run: " << stampwise::ToUtf8(recovered) << '\n';
  }
  try {
    const RunOptions options = ParseOptions(stampwise::platform::CommandLineArguments(argc, argv));
    // The options are checked in this order and the first one set decides; with none of them set
    // the program goes on to a normal run.
    if (options.help) {
      std::cout << UsageText();
      return kNoFailure;
    }
    if (options.version) {
      std::cout << "stampwise-run (Stampwise) " STAMPWISE_VERSION "\n";
      return kNoFailure;
    }
    if (options.list_runs) {
      PrintRunList(std::cout);
      return kNoFailure;
    }
    if (options.undo) return Undo(options);
    if (options.list_settings) {
      PrintSettings(std::cout, PrepareSettings(options));
      return kNoFailure;
    }
    return Execute(options);
  } catch (const UsageError& error) {
    // Handlers are tried in order, so this one stands before the general one; otherwise bad input
    // could end with 3 instead of 2.
    std::cerr << "stampwise-run: " << error.what() << '\n';
    return kBadInput;
  } catch (const std::exception& error) {
    std::cerr << "stampwise-run: " << error.what() << '\n';
    return kRunEnded;
  }
}
