#pragma once
// The processing controller of the main window: OK, Apply and Cancel, the confirmation, the run
// with its control states, the progress labels and the summary log of the Reporting tab, and the
// undo of the last run that the report window offers.
// It reaches the main window through ProcessingView. Closing the main window during a run
// cancels the run; the window closes when the run is over.
#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/summary_log.h"
#include "ui/main_window/processing_view.h"

namespace stampwise {
class TData;
}

namespace stampwise::ui {

class TCFM_Form;
class TREP_Form;

class ProcessingController : public QObject {
  Q_OBJECT

 public:
  ProcessingController(TData& data, ProcessingView& main_window, TREP_Form& report,
                       TCFM_Form& confirm);

  // The click handler shared by OK, Apply and Cancel.
  void MN_ButProcessing(QObject* sender);
  // The run's report: the summary log here, then the report window.
  void Log_Messages(std::uint32_t P_State);
  // Lets the window handle what is pending; Cancel acts here.
  void HandlePendingEvents();
  // A run is in progress (FProcess is set).
  [[nodiscard]] bool Running() const { return running_; }

  // Carries out one run, reporting through Log_Messages and HandlePendingEvents. The default
  // runs TProcess over the selection; tests script a run.
  using RunExecutor = std::function<void(ProcessingController&)>;
  void SetRunExecutor(RunExecutor executor) { executor_ = std::move(executor); }

  // Runs the selection as Apply does once it is confirmed, with the records as they are. False
  // when an error ended the run (it has been shown).
  [[nodiscard]] bool ExecuteRun();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Confirm();
  // Runs work with the controls of a run; false when an error ended it (it has been shown).
  [[nodiscard]] bool Guarded(const std::function<void()>& work);
  void RunEngine();
  // Puts back the last recorded run, itself recorded, and shows its report.
  void UndoLastRun();
  void AppendLine(const SummaryLine& line);
  void AppendLines(const std::vector<SummaryLine>& lines);
  void ShowProgress();
  void RS_ButDetailsClick();
  void ShowReport();
  void RS_ButExportClick();

  TData& data_;
  ProcessingView& view_;
  QWidget& main_;
  const ProcessingControls controls_;
  TREP_Form& report_;
  TCFM_Form& confirm_;
  RunExecutor executor_;
  QElapsedTimer events_clock_;
  bool running_ = false;
  bool close_requested_ = false;
  bool report_placed_ = false;
  // The record of the last run, for its undo; none after a simulation or an unrecorded run.
  std::string last_record_;
};

}  // namespace stampwise::ui
