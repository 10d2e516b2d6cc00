/*
 * Stores the component and emits the signal before the menu opens, so a connected slot can change
 * the items and already read popupComponent().
 */
#include "ui/widgets/popup_menu.h"

namespace stampwise::ui {

PopupMenu::PopupMenu(QWidget* parent) : QMenu(parent) {}

QAction* PopupMenu::addNamedItem(const QString& name, const QString& caption) {
  QAction* action = addAction(caption);
  action->setObjectName(name);
  return action;
}

QAction* PopupMenu::addNamedSeparator(const QString& name) {
  QAction* action = addSeparator();
  action->setObjectName(name);
  return action;
}

void PopupMenu::prepareFor(QWidget* component) {
  component_ = component;
  emit aboutToPopupFor(component);
}

void PopupMenu::popupFor(QWidget* component, const QPoint& global_position) {
  prepareFor(component);
  // popup() returns at once, without waiting for a choice as exec() would.
  popup(global_position);
}

}  // namespace stampwise::ui
