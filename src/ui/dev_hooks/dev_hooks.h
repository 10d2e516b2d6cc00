#pragma once
// Hooks for the screenshot scripts, the benchmarks and scripted checks, each started by an
// environment variable. Built only with the STAMPWISE_DEV_HOOKS option: a packaged program
// reads none of these variables.
class QDialog;

namespace stampwise {
class TData;
}

namespace stampwise::ui {

class ProcessingController;
class TCFM_Form;
class TMN_Form;
class TREP_Form;

// The program's windows once they all exist.
struct DevHookTargets {
  TData& data;
  TMN_Form& main_window;
  ProcessingController& processing;
  TREP_Form& report_window;
  TCFM_Form& confirmation;
  QDialog& file_filter;
  QDialog& folder_filter;
};

// With STAMPWISE_AUTORUN set ("run" or "simulate"), once the event loop runs: applies the
// overrides of STAMPWISE_AUTORUN_SET (assignments as stampwise-run --set takes them, one a
// line) to the records as read from the store, runs the selection through the window exactly as
// Apply does (without the confirmation), and ends the program: 0 without failures, 1 with
// failures, 2 for a bad override, 3 when an error ended the run. The settings are not stored.
// With STAMPWISE_AUTORUN_CANCEL_MS=N, Cancel is pressed N ms into the run and the time from then
// to the end of the run is printed on stderr.
void StartAutoRun(const DevHookTargets& targets);

// With STAMPWISE_SCREENSHOT_DIR naming a folder: the shown main window saves a picture of every
// tab and every shown sub-page there and the program ends. File names: STAMPWISE_SCREENSHOT_PREFIX
// (may be empty) followed by the component name of the page, ".png".
void ScheduleWindowScreenshots(TMN_Form& window);

// With STAMPWISE_DIALOG_SCREENSHOT_DIR naming a folder: runs a simulation of the selection once
// the window is up (filling the report window), saves pictures of the report window's tabs, the
// confirmation dialog and both tabs of each filter dialog there (names prefixed by
// STAMPWISE_SCREENSHOT_PREFIX), and ends. Nothing is written to the disk besides the pictures.
void ScheduleDialogScreenshots(const DevHookTargets& targets);

// With STAMPWISE_UNDO_SCREENSHOT_DIR naming a folder: runs the selection for real once the
// window is up, saves pictures of the report window offering Undo ("REP_Form-Undo"), of the
// question ("UND_Form") and, once the question is answered with OK, of the undo's report
// ("REP_Form-Undone"), and ends. The run and its undo write the selection and their records.
void ScheduleUndoScreenshots(const DevHookTargets& targets);

// Every hook above; each does nothing unless its variable is set.
inline void StartDevHooks(const DevHookTargets& targets) {
  StartAutoRun(targets);
  ScheduleWindowScreenshots(targets.main_window);
  ScheduleDialogScreenshots(targets);
  ScheduleUndoScreenshots(targets);
}

}  // namespace stampwise::ui
