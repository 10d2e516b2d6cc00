#pragma once
// Follows a run on the console: the summary log on standard output, a progress line on standard
// error, and the report files as the run goes on.
#include <cstdint>
#include <ostream>
#include <string>

#include "app/run/change_line.h"
#include "engine/log.h"
#include "engine/process.h"
#include "engine/report_files.h"
#include "engine/run_state.h"
#include "engine/summary_log.h"
#include "model/records.h"

namespace stampwise::run {

struct ConsoleTargets {
  std::ostream& out;              // the summary log, and the changes when they are shown
  std::ostream& progress;         // the progress line, and each failure with its reason
  bool show_progress;             // standard error is a terminal
  ReportFiles* reports;           // null without --report
  bool show_changes;              // a line per changed item
  std::u16string working_folder;  // with its delimiter: items inside are shown relative to it
};

class ConsoleObserver : public ProcessObserver {
 public:
  // run: read for the counters; its Canceled and MNTimer are kept here.
  ConsoleObserver(TRun& run, const TLog& log, const TStringList& items, const TSettings& settings,
                  const ConsoleTargets& targets);

  void Log_Messages(std::uint32_t P_State) override;
  void HandlePendingEvents() override;

  // Set from a signal handler: the next pending-events call cancels the run.
  static void RequestCancel();
  // Takes the progress line away, before a message of the caller's.
  void ClearProgress();

 private:
  void Print(const SummaryLine& line);
  void ReportItem();
  void ShowOutcome();
  void ShowProgress();

  TRun& run_;
  const TLog& log_;
  const TStringList& items_;
  const TSettings& settings_;
  ConsoleTargets targets_;
  ShownPaths shown_paths_;
  // The last line shown and its changes, kept for their space.
  std::string line_;
  std::string changes_;
  std::uint32_t files_counted_ = 0;
  bool progress_shown_ = false;
};

}  // namespace stampwise::run
