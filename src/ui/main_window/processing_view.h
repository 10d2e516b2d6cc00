#pragma once
// What the processing controller needs of the main window: its controls, typed, and the steps
// that move values between the controls and the records. TMN_Form implements it; the
// controller's tests fake it.
class QAbstractButton;
class QLabel;
class QTextEdit;
class QWidget;

namespace stampwise::ui {

// The controls the controller drives; each lives as long as the window.
struct ProcessingControls {
  QAbstractButton& ok;
  QAbstractButton& apply;
  QAbstractButton& cancel;
  QAbstractButton& simulate;
  QTextEdit& log;
  QLabel& progress;
  QLabel& current;
  QAbstractButton& details;
  QAbstractButton& export_button;
};

class ProcessingView {
 public:
  virtual ~ProcessingView() = default;
  // The window: the parent of the controller's dialogs; closing it ends the program.
  [[nodiscard]] virtual QWidget& Window() = 0;
  [[nodiscard]] virtual ProcessingControls Controls() = 0;
  // Copies every control into the records.
  virtual void StoreAllControls() = 0;
  // Refreshes title, buttons and tabs; false while a run is about to start or in progress.
  virtual void UpdateControls(bool P_Enabled) = 0;
  // Makes the Reporting tab the active page.
  virtual void SelectReportingTab() = 0;
};

}  // namespace stampwise::ui
