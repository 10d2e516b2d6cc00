#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "shell/global_data.h"
#include "ui/dev_hooks/dev_hooks.h"
#include "ui/main_window/confirmation_dialog.h"
#include "ui/main_window/processing_controller.h"
#include "ui/report_window/report_window.h"

namespace stampwise::ui {
namespace {

void Save(QWidget& window, const QDir& folder, const QString& name) {
  QCoreApplication::processEvents();
  window.grab().save(
      folder.filePath(qEnvironmentVariable("STAMPWISE_SCREENSHOT_PREFIX") + name + ".png"));
}

// Every visible tab of the window's first page control, one picture each.
void SaveTabs(QWidget& window, const QDir& folder) {
  auto* tabs = window.findChild<QTabWidget*>();
  if (tabs == nullptr) {
    Save(window, folder, window.objectName());
    return;
  }
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i)) continue;
    tabs->setCurrentIndex(i);
    Save(window, folder, window.objectName() + "-" + tabs->widget(i)->objectName());
  }
}

// Once the window is up: runs the selection (a simulation or for real) with every item listed,
// takes the pictures into the folder the variable names, and ends the program.
void ShootAfterRun(const char* variable, const DevHookTargets& targets, bool simulate,
                   const std::function<void(const QDir&)>& shots) {
  const QString path = qEnvironmentVariable(variable);
  if (path.isEmpty()) return;
  QTimer::singleShot(700, &targets.processing, [targets, path, simulate, shots] {
    const QDir folder(path);
    QDir().mkpath(path);
    targets.data.Run.Simulate = simulate;
    targets.data.Settings.OtherDetail = true;
    (void)targets.processing.ExecuteRun();
    targets.report_window.resize(820, 420);
    shots(folder);
    QCoreApplication::exit(0);
  });
}

}  // namespace

void ScheduleDialogScreenshots(const DevHookTargets& targets) {
  ShootAfterRun("STAMPWISE_DIALOG_SCREENSHOT_DIR", targets, true, [targets](const QDir& folder) {
    TREP_Form& report = targets.report_window;
    SaveTabs(report, folder);
    report.hide();

    TCFM_Form& confirm = targets.confirmation;
    confirm.show();
    Save(confirm, folder, confirm.objectName());
    confirm.hide();

    for (QDialog* dialog : {&targets.file_filter, &targets.folder_filter}) {
      dialog->show();
      SaveTabs(*dialog, folder);
      dialog->hide();
    }
  });
}

void ScheduleUndoScreenshots(const DevHookTargets& targets) {
  ShootAfterRun("STAMPWISE_UNDO_SCREENSHOT_DIR", targets, false, [targets](const QDir& folder) {
    TREP_Form& report = targets.report_window;
    report.show();
    Save(report, folder, QStringLiteral("REP_Form-Undo"));
    // The question is modal: it is pictured and answered from inside its own event loop.
    QTimer::singleShot(0, &report, [folder] {
      auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (question == nullptr) return;
      Save(*question, folder, question->objectName());
      question->accept();
    });
    report.AskUndo();
    Save(report, folder, QStringLiteral("REP_Form-Undone"));
  });
}

}  // namespace stampwise::ui
