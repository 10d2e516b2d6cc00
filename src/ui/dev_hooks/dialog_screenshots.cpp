// A hidden hook for the screenshot script: with STAMPWISE_DIALOG_SCREENSHOT_DIR set, the program
// runs a simulation of its selection once the window is up (filling the report window), saves
// pictures of the report window's tabs, the confirmation dialog and both tabs of each filter
// dialog as PNG files into that folder (names prefixed by STAMPWISE_SCREENSHOT_PREFIX), and ends.
// Nothing is written to the disk besides the pictures.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

#include "shell/global_data.h"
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

void ProcessingController::ScheduleDialogScreenshots() {
  const QString path = qEnvironmentVariable("STAMPWISE_DIALOG_SCREENSHOT_DIR");
  if (path.isEmpty()) return;
  QTimer::singleShot(700, this, [this, path] {
    const QDir folder(path);
    QDir().mkpath(path);
    data_.Run.Simulate = true;
    data_.Settings.OtherDetail = true;
    ExecuteRun();
    report_.resize(820, 420);
    SaveTabs(report_, folder);
    report_.hide();

    confirm_.show();
    Save(confirm_, folder, confirm_.objectName());
    confirm_.hide();

    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() != "FIF_Form" && window->objectName() != "FOF_Form") continue;
      window->show();
      SaveTabs(*window, folder);
      window->hide();
    }
    QCoreApplication::exit(0);
  });
}

}  // namespace stampwise::ui
