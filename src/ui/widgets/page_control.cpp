#include "ui/widgets/page_control.h"

#include <QTabBar>

namespace stampwise::ui {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
  tabBar()->setUsesScrollButtons(true);
  tabBar()->setExpanding(false);
}

QWidget* PageControl::addNamedPage(const QString& name, const QString& caption) {
  auto* page = new QWidget(this);
  page->setObjectName(name);
  addTab(page, caption);
  return page;
}

void PageControl::setPageVisible(QWidget* page, bool visible) {
  const int index = indexOf(page);
  if (index < 0 || isTabVisible(index) == visible) return;
  setTabVisible(index, visible);
}

bool PageControl::isPageVisible(QWidget* page) const {
  const int index = indexOf(page);
  return index >= 0 && isTabVisible(index);
}

void PageControl::setActivePage(QWidget* page) { setCurrentWidget(page); }

}  // namespace stampwise::ui
