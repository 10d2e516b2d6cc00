/*
 * Puts a RowTabBar in place of QTabWidget's own bar and passes the row queries on to it. Pages are
 * addressed by pointer and turned into an index at each call.
 */
#include "ui/widgets/page_control.h"

#include "ui/widgets/row_tab_bar.h"

namespace stampwise::ui {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent), bar_(new RowTabBar(this)) {
  // Qt requires the bar to be set before the first tab is added.
  setTabBar(bar_);
}

QWidget* PageControl::addNamedPage(const QString& name, const QString& caption) {
  auto* page = new QWidget(this);
  page->setObjectName(name);
  addTab(page, caption);
  return page;
}

void PageControl::setPageVisible(QWidget* page, bool visible) {
  const int index = indexOf(page);
  // indexOf() gives -1 for a widget that is not a page; such a call changes nothing.
  if (index < 0 || isTabVisible(index) == visible) return;
  setTabVisible(index, visible);
}

bool PageControl::isPageVisible(QWidget* page) const {
  const int index = indexOf(page);
  return index >= 0 && isTabVisible(index);
}

void PageControl::setActivePage(QWidget* page) { setCurrentWidget(page); }

int PageControl::tabRowCount() const { return bar_->rowCount(); }

int PageControl::tabRowHeight() const { return bar_->rowHeight(); }

QRect PageControl::rowTabRect(int index) const { return bar_->rowTabRect(index); }

}  // namespace stampwise::ui
