/*
 * Photographs the main window page by page and then quits, if a target folder is named in the
 * environment. The pictures are taken half a second after scheduling, from a timer bound to the
 * window, so the callback cannot outlive it.
 */
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "ui/dev_hooks/dev_hooks.h"
#include "ui/main_window/main_window.h"
#include "ui/widgets/page_control.h"

namespace stampwise::ui {
namespace {

void Save(QWidget& window, const QDir& folder, const QString& prefix, const QString& page) {
  // Lets the tab switch be laid out and painted before the window is grabbed.
  QCoreApplication::processEvents();
  window.grab().save(folder.filePath(prefix + page + QStringLiteral(".png")));
}

void SaveAll(TMN_Form& window, const QDir& folder, const QString& prefix) {
  auto* tabs = window.findChild<PageControl*>(QString(), Qt::FindDirectChildrenOnly);
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i)) continue;
    QWidget* page = tabs->widget(i);
    tabs->setCurrentIndex(i);
    Save(window, folder, prefix, page->objectName());
    for (auto* sub : page->findChildren<PageControl*>()) {
      // Sub-page 0 is left to the picture of the page itself. Going back to 0 afterwards keeps
      // this control on its first sub-page while others on the page are pictured.
      for (int j = 1; j < sub->count(); ++j) {
        if (!sub->isTabVisible(j)) continue;
        sub->setCurrentIndex(j);
        Save(window, folder, prefix, sub->widget(j)->objectName());
      }
      sub->setCurrentIndex(0);
    }
  }
  window.hide();
  QCoreApplication::quit();
}

}  // namespace

void ScheduleWindowScreenshots(TMN_Form& window) {
  const QString folder = qEnvironmentVariable("STAMPWISE_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  const QString prefix = qEnvironmentVariable("STAMPWISE_SCREENSHOT_PREFIX");
  // QPixmap::save does not create missing folders.
  QDir().mkpath(folder);
  QTimer::singleShot(500, &window,
                     [&window, folder, prefix] { SaveAll(window, QDir(folder), prefix); });
}

}  // namespace stampwise::ui
