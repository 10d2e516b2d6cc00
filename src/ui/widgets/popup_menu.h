#pragma once
// A pop-up menu that remembers the component it was opened on.
#include <QMenu>
#include <QPointer>

namespace stampwise::ui {

class PopupMenu : public QMenu {
  Q_OBJECT

 public:
  explicit PopupMenu(QWidget* parent = nullptr);

  // Adds an item with a component name (its objectName) and a caption.
  QAction* addNamedItem(const QString& name, const QString& caption);
  QAction* addNamedSeparator(const QString& name);

  // Opens the menu at a screen position for a component: popupComponent() holds it, and
  // aboutToPopupFor() lets the owner prepare the items before the menu shows.
  void popupFor(QWidget* component, const QPoint& global_position);
  // The same without showing the menu (for keyboard-free tests and scripted use).
  void prepareFor(QWidget* component);

  [[nodiscard]] QWidget* popupComponent() const { return component_; }

 signals:
  void aboutToPopupFor(QWidget* component);

 private:
  QPointer<QWidget> component_;
};

}  // namespace stampwise::ui
