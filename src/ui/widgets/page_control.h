#pragma once
// A page control whose pages keep their place while their tabs are hidden and shown again, and
// whose tabs wrap into several rows when they do not fit in one.
#include <QTabWidget>

namespace stampwise::ui {

class RowTabBar;

class PageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit PageControl(QWidget* parent = nullptr);

  // Adds a page under a component name with its tab caption.
  QWidget* addNamedPage(const QString& name, const QString& caption);

  void setPageVisible(QWidget* page, bool visible);
  bool isPageVisible(QWidget* page) const;
  void setActivePage(QWidget* page);
  [[nodiscard]] QWidget* activePage() const { return currentWidget(); }

  [[nodiscard]] int tabRowCount() const;
  [[nodiscard]] int tabRowHeight() const;
  // Where a tab is drawn while the tabs take several rows; empty in one row.
  [[nodiscard]] QRect rowTabRect(int index) const;

 private:
  RowTabBar* bar_;
};

}  // namespace stampwise::ui
