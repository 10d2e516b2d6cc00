#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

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

}  // namespace

void ScheduleDialogScreenshots(const DevHookTargets& targets) {
  const QString path = qEnvironmentVariable("STAMPWISE_DIALOG_SCREENSHOT_DIR");
  if (path.isEmpty()) return;
  QTimer::singleShot(700, &targets.processing, [targets, path] {
    const QDir folder(path);
    QDir().mkpath(path);
    targets.data.Run.Simulate = true;
    targets.data.Settings.OtherDetail = true;
    (void)targets.processing.ExecuteRun();
    TREP_Form& report = targets.report_window;
    report.resize(820, 420);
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
    QCoreApplication::exit(0);
  });
}

}  // namespace stampwise::ui
