/*
 * Takes a run from the button click to the finished summary. The click handler stores the
 * controls, checks the date patterns, asks for confirmation if set to, and starts the executor
 * inside a guard that disables the buttons and shows errors. The engine calls back through an
 * observer to write the log and to let pending events through; a Cancel or a close request
 * arriving that way only sets flags, which are acted on later. running_ keeps a second run out,
 * and last_record_ hands a recorded run to the undo, which goes through the same guard.
 */
#include "ui/main_window/processing_controller.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextEdit>
#include <exception>
#include <system_error>
#include <utility>

#include "engine/log_text.h"
#include "engine/process.h"
#include "engine/recorded_run.h"
#include "lang/messages.h"
#include "platform/clock.h"
#include "shell/global_data.h"
#include "ui/main_window/confirmation_dialog.h"
#include "ui/main_window/date_pattern_check.h"
#include "ui/main_window/report_export.h"
#include "ui/report_window/report_window.h"
#include "ui/widgets/dialog_common.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {
namespace {

// A quarter of a second as a fraction of a day, since it is compared with the difference of two
// TDateTime values.
constexpr double kProgressPeriodDays = 0.25 / 86400.0;
constexpr qint64 kEventPeriodMs = 10;

// Passes the engine's callbacks on to the controller. It holds a bare reference and lives on the
// stack for one run or one undo.
class WindowObserver : public ProcessObserver {
 public:
  explicit WindowObserver(ProcessingController& controller) : controller_(controller) {}
  void Log_Messages(std::uint32_t P_State) override { controller_.Log_Messages(P_State); }
  void HandlePendingEvents() override { controller_.HandlePendingEvents(); }

 private:
  ProcessingController& controller_;
};

// Fills "%d" and "%s" in order, the way the message texts are written.
QString FillPlaceholders(const QString& text, const QStringList& values) {
  QString result;
  qsizetype next = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A placeholder without a value left stays as written: "%d of %s" with the single value 7
    // gives "7 of %s". Inserted values are not scanned again, so a path that contains "%s" comes
    // through unchanged.
    if (text[i] == QLatin1Char('%') && i + 1 < text.size() &&
        (text[i + 1] == QLatin1Char('d') || text[i + 1] == QLatin1Char('s')) &&
        next < values.size()) {
      result += values[next++];
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::u16string ProgramVersion() { return QCoreApplication::applicationVersion().toStdU16String(); }

}  // namespace

ProcessingController::ProcessingController(TData& records, ProcessingView& main_window,
                                           TREP_Form& report, TCFM_Form& confirm)
    : QObject(&main_window.Window()),
      data_(records),
      view_(main_window),
      main_(main_window.Window()),
      controls_(main_window.Controls()),
      report_(report),
      confirm_(confirm),
      executor_([](ProcessingController& controller) { controller.RunEngine(); }) {
  for (QAbstractButton* button : {&controls_.ok, &controls_.apply, &controls_.cancel}) {
    connect(button, &QAbstractButton::clicked, this, [this, button] { MN_ButProcessing(button); });
  }
  connect(&controls_.details, &QAbstractButton::clicked, this, [this] { RS_ButDetailsClick(); });
  connect(&controls_.export_button, &QAbstractButton::clicked, this,
          [this] { RS_ButExportClick(); });
  connect(&report_, &TREP_Form::UndoConfirmed, this, [this] { UndoLastRun(); });
  // The filter sees the window's close event before the window does, which lets a run in progress
  // hold it back.
  main_.installEventFilter(this);
}

void ProcessingController::MN_ButProcessing(QObject* sender) {
  // Cancel is dealt with before the test for a run in progress, because it is the one button here
  // that must act during a run.
  if (sender == &controls_.cancel) {
    if (running_) {
      data_.Run.Canceled = true;
    } else {
      main_.close();
    }
    return;
  }
  if (running_) return;
  const bool is_ok = sender == &controls_.ok;
  // OK with nothing changed only closes the window, while Apply goes on to a run even then.
  if (is_ok && !data_.Run.Changed) {
    main_.close();
    return;
  }
  // The pattern check below and the run read the records, not the controls, so storing has to come
  // first.
  view_.StoreAllControls();
  // A malformed pattern would leave the names to the built-in layouts: no run until it is mended.
  for (const std::u16string* pattern : {&data_.Files.DatePattern, &data_.Folders.DatePattern}) {
    const QString error = DatePatternError(*pattern);
    if (error.isEmpty()) continue;
    ShowInformationBox(&main_, error);
    return;
  }
  const bool confirmed = !data_.Settings.OtherConfirm || Confirm();
  // After an error nothing is left to do here: Guarded has shown it and switched the controls on
  // again.
  if (confirmed && !ExecuteRun()) return;
  // Makes up for a close that eventFilter refused during the run. running_ is false by now, so the
  // filter lets this one through.
  if (close_requested_) {
    close_requested_ = false;
    main_.close();
    return;
  }
  const bool failures = data_.Run.FIFailed > 0 || data_.Run.FOFailed > 0;
  if (is_ok) {
    if (data_.Settings.OtherReport) {
      view_.SelectReportingTab();
    } else if (!failures) {
      main_.close();
      return;
    }
  } else if (data_.Settings.OtherReport || failures) {
    view_.SelectReportingTab();
  }
  // Guarded leaves the controls switched off after a successful run, so the caller has to switch
  // them on.
  view_.UpdateControls(true);
}

bool ProcessingController::Confirm() { return confirm_.exec() == QDialog::Accepted; }

bool ProcessingController::ExecuteRun() {
  // Cleared before the work, so that a run that fails or goes unrecorded does not leave an older
  // run's record on offer for undo.
  last_record_.clear();
  const bool ran = Guarded([this] {
    TRun& run = data_.Run;
    if (run.Simulate) ShowReport();
    {
      // setChecked would otherwise emit toggled to whatever is connected to the button.
      const QSignalBlocker quiet(controls_.simulate);
      controls_.simulate.setChecked(run.Simulate);
    }
    // This is the flag OK looks at: after a real run a further OK just closes the window, whereas
    // after a simulation it is still set and OK carries out the run.
    if (!run.Simulate) run.Changed = false;
    executor_(*this);
  });
  report_.OfferUndo(!last_record_.empty());
  return ran;
}

// Sets up the state of a run around work and turns a std::exception into a message and a false
// result. On success the controls stay off and a close request stays pending; both are left to the
// caller.
bool ProcessingController::Guarded(const std::function<void()>& work) {
  // Marked first: a second click still queued (a double click) must not start a run of its own
  // while the pending events are handled.
  running_ = true;
  QCoreApplication::processEvents();
  view_.UpdateControls(false);
  // Cancel is not in this list, since it must be able to stop the run.
  for (QAbstractButton* button : {&controls_.ok, &controls_.apply, &controls_.simulate}) {
    button->setEnabled(false);
  }
  try {
    work();
  } catch (const std::exception& error) {
    // The state is put back before the message box opens, because the box runs an event loop of
    // its own. Dropping the close request keeps the window open after the error.
    running_ = false;
    data_.Run.Processing = false;
    close_requested_ = false;
    view_.UpdateControls(true);
    QMessageBox::critical(&main_, QCoreApplication::applicationName(),
                          QString::fromUtf8(error.what()));
    return false;
  }
  running_ = false;
  return true;
}

void ProcessingController::RunEngine() {
  WindowObserver observer(*this);
  RandomSource random;
  const ProcessContext context{data_.Shell.Items(),  data_.Files, data_.Folders,
                               data_.Current,        data_.Run,   data_.Log,
                               data_.Shell.IsNTFS(), random,      observer};
  // A run that cannot be recorded still runs; it only cannot be undone.
  const auto recorded = ExecuteRecordedRun(context, ProgramVersion());
  // Otherwise last_record_ stays empty, as ExecuteRun left it, and no undo is offered.
  if (recorded.ok()) last_record_ = *recorded;
}

void ProcessingController::UndoLastRun() {
  if (running_ || last_record_.empty()) return;
  // The record is taken out before the work, so it is used up even if the undo fails. A successful
  // undo puts its own record in its place, which makes the undo itself undoable.
  const std::string record = std::exchange(last_record_, {});
  // An undo always writes; the simulation setting stays the next run's.
  TRun& run = data_.Run;
  const bool simulate = std::exchange(run.Simulate, false);
  const bool ran = Guarded([this, &record] {
    WindowObserver observer(*this);
    const auto undone =
        ExecuteUndo(record, data_.Current, data_.Run, data_.Log, observer, ProgramVersion());
    // Turned into an exception so that Guarded shows the error and restores the controls as it
    // does for a run.
    if (!undone.ok()) throw std::system_error(undone.error());
    last_record_ = *undone;
  });
  // Reached after a failed undo too, because Guarded catches the exception thrown above.
  run.Simulate = simulate;
  report_.OfferUndo(!last_record_.empty());
  if (!ran) return;
  if (close_requested_) {
    close_requested_ = false;
    main_.close();
    return;
  }
  view_.SelectReportingTab();
  view_.UpdateControls(true);
  ShowReport();
}

void ProcessingController::HandlePendingEvents() {
  // Asked before every entry of a walk; looking at the event queue once per period keeps Cancel
  // and repainting as prompt to the eye at a fraction of the cost.
  if (events_clock_.isValid() && !events_clock_.hasExpired(kEventPeriodMs)) return;
  // This can re-enter the controller: a click on Cancel or a close of the window is delivered from
  // here, in the middle of the engine's work.
  QCoreApplication::processEvents();
  // Started after the events are handled, so the period counts from the end of a slow repaint.
  // Until the first start the clock is invalid, and the first call goes straight through.
  events_clock_.start();
}

bool ProcessingController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &main_ && event->type() == QEvent::Close && running_) {
    data_.Run.Canceled = true;
    close_requested_ = true;
    // Ignoring the event refuses the close, and returning true keeps it from the window's own
    // handler. The callers of Guarded close the window once the run is over.
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void ProcessingController::AppendLine(const SummaryLine& line) {
  QTextCursor cursor(controls_.log.document());
  cursor.movePosition(QTextCursor::End);
  // An empty document already has one block; inserting another would leave a blank first line.
  if (!controls_.log.document()->isEmpty()) cursor.insertBlock();
  QTextCharFormat format;
  format.setFontWeight(line.bold ? QFont::Bold : QFont::Normal);
  // insertBlock takes over the formats of the line before, so the block's own format is set afresh
  // for bold and normal lines alike.
  cursor.setBlockCharFormat(format);
  cursor.insertText(ToQString(line.text), format);
}

void ProcessingController::AppendLines(const std::vector<SummaryLine>& lines) {
  for (const SummaryLine& line : lines) AppendLine(line);
}

void ProcessingController::ShowProgress() {
  const TRun& run = data_.Run;
  const TDateTime now = platform::LocalNow();
  // MNTimer holds the time of the last refresh. A call 0.1 seconds after it returns here, which
  // limits the labels to about four updates a second however fast the entries go by.
  if (now - run.MNTimer <= kProgressPeriodDays) return;
  const auto fit = [](QLabel& label, const QString& text) {
    // Eliding in the middle keeps both the start and the file name of a long path visible within
    // the label's present width.
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideMiddle, label.width()));
  };
  fit(controls_.progress,
      FillPlaceholders(ToQString(Messages().MSG_GLLogProgress),
                       {QString::number(run.FISuccess), QString::number(run.FOSuccess)}));
  fit(controls_.current,
      FillPlaceholders(ToQString(Messages().MSG_GLLogCurrent), {ToQString(data_.Log.FullName)}));
  data_.Run.MNTimer = now;
}

void ProcessingController::Log_Messages(std::uint32_t P_State) {
  const auto clear_progress = [this] {
    controls_.progress.clear();
    controls_.current.clear();
  };
  // State 0 opens the report, 1 adds one step to it, and any other value closes it with the
  // summary.
  switch (P_State) {
    case 0:
      controls_.log.clear();
      clear_progress();
      AppendLines(RunStartLines(Messages(), SummaryDateTimeText(platform::LocalNow())));
      break;
    case 1:
      if (const auto failure = FailureLine(Messages(), data_.Log)) AppendLine(*failure);
      ShowProgress();
      break;
    default:
      AppendLines(RunSummaryLines(Messages(), data_.Run));
      for (const std::u16string& item : data_.Shell.Items()) {
        AppendLine(SelectionLine(item));
        // A long selection writes many lines, so the window gets its chance to repaint between
        // them.
        HandlePendingEvents();
      }
      clear_progress();
      AppendLines(RunEndLines(Messages(), SummaryDateTimeText(platform::LocalNow())));
      // Appending goes through a separate cursor that does not scroll the view, so the end is
      // brought into sight once, when the summary is complete.
      controls_.log.verticalScrollBar()->setValue(controls_.log.verticalScrollBar()->maximum());
      break;
  }
  report_.Log_Messages(P_State);
}

void ProcessingController::RS_ButDetailsClick() { ShowReport(); }

void ProcessingController::ShowReport() {
  // The report window first opens centred on the main window; later it keeps its place.
  if (!report_placed_) CentreOver(report_, &main_);
  report_placed_ = true;
  report_.show();
  // show alone would leave a report window that is already open behind the others.
  report_.raise();
}

void ProcessingController::RS_ButExportClick() {
  QFileDialog dialog(&main_);
  dialog.setObjectName(QStringLiteral("RS_Save"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // "*" is every file here; "*.*" would pass only names with a dot.
  dialog.setNameFilters({QStringLiteral("All files (*)"), QStringLiteral("Text files (*.txt)")});
  dialog.selectNameFilter(QStringLiteral("Text files (*.txt)"));
  // The chosen name is only the ending every report name shares; that file itself is never
  // created or replaced, so there is nothing to confirm either way. The closing message names
  // the files written.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setSizeGripEnabled(true);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Qt returns an empty path when it cannot determine the location; the dialog then keeps its own
  // starting folder.
  if (!documents.isEmpty()) dialog.setDirectory(documents);
  dialog.selectFile(ToQString(Messages().MSG_GLLogName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  try {
    const QString message =
        ToQString(ExportReports(dialog.selectedFiles().front(), controls_.log, report_));
    // The carriage returns in the message become line feeds, at which Qt breaks the line.
    ShowInformationBox(&main_, QString(message).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  } catch (const std::exception& error) {
    QMessageBox::critical(&main_, QCoreApplication::applicationName(),
                          QString::fromUtf8(error.what()));
  }
}

}  // namespace stampwise::ui
