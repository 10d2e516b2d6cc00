#pragma once
// The processing controller of the main window: OK, Apply and Cancel, the confirmation, the run
// with its control states, the progress labels and the summary log of the Reporting tab.
//
// It finds the main window's controls by their component names (MN_ButOK, MN_ButApply,
// MN_ButCancel, MN_Simulate, MN_Selector, MN_TSReporting, RS_Log, RS_Progress, RS_Current,
// RS_ButDetails, RS_ButExport) and calls two invokable methods of the main window by name:
//   void StoreAllControls()              copies every control into the records
//   void UpdateControls(bool P_Enabled)  refreshes title, buttons and tabs (false: busy)
// Closing the main window during a run cancels the run; the window closes when the run is over.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "engine/summary_log.h"

class QAbstractButton;
class QLabel;
class QTabWidget;
class QTextEdit;
class QWidget;

namespace stampwise {
class TData;
}

namespace stampwise::ui {

class TCFM_Form;
class TREP_Form;

class ProcessingController : public QObject {
  Q_OBJECT

 public:
  ProcessingController(TData& data, QWidget& main_window, TREP_Form& report, TCFM_Form& confirm);

  // The click handler shared by OK, Apply and Cancel.
  void MN_ButProcessing(QObject* sender);
  // The run's report: the summary log here, then the report window.
  void Log_Messages(std::uint32_t P_State);
  // Lets the window handle what is pending; Cancel acts here.
  void HandlePendingEvents();
  // A run is in progress (FProcess is set).
  bool Running() const { return running_; }

  // Carries out one run, reporting through Log_Messages and HandlePendingEvents. The default
  // runs TProcess over the selection; tests script a run.
  using RunExecutor = std::function<void(ProcessingController&)>;
  void SetRunExecutor(RunExecutor executor) { executor_ = std::move(executor); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // processing_autorun.cpp
  void StartAutoRunIfAsked();
  // processing_screenshots.cpp
  void ScheduleDialogScreenshots();
  bool Confirm();
  bool ExecuteRun();
  void RunEngine();
  void InvokeMain(const char* method);
  void UpdateControls(bool P_Enabled);
  void SelectReportingTab();
  void AppendLine(const SummaryLine& line);
  void AppendLines(const std::vector<SummaryLine>& lines);
  void ShowProgress();
  void RS_ButDetailsClick();
  void ShowReport();
  void RS_ButExportClick();

  TData& data_;
  QWidget& main_;
  TREP_Form& report_;
  TCFM_Form& confirm_;
  RunExecutor executor_;
  QAbstractButton* ok_ = nullptr;
  QAbstractButton* apply_ = nullptr;
  QAbstractButton* cancel_ = nullptr;
  QAbstractButton* simulate_ = nullptr;
  QTabWidget* selector_ = nullptr;
  QWidget* reporting_tab_ = nullptr;
  QTextEdit* log_ = nullptr;
  QLabel* progress_ = nullptr;
  QLabel* current_ = nullptr;
  QElapsedTimer events_clock_;
  bool running_ = false;
  bool close_requested_ = false;
  bool report_placed_ = false;
};

}  // namespace stampwise::ui
