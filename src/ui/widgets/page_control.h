#pragma once
// A page control whose pages keep their place while their tabs are hidden and shown again.
#include <QTabWidget>

namespace stampwise::ui {

class PageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit PageControl(QWidget* parent = nullptr);

  // Adds a page under a component name with its tab caption.
  QWidget* addNamedPage(const QString& name, const QString& caption);

  void setPageVisible(QWidget* page, bool visible);
  bool isPageVisible(QWidget* page) const;
  void setActivePage(QWidget* page);
  QWidget* activePage() const { return currentWidget(); }
};

}  // namespace stampwise::ui
