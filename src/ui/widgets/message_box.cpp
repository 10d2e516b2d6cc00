#include "ui/widgets/message_box.h"

#include <QMessageBox>

namespace stampwise::ui {
namespace {

std::function<void(const QString&)>& TestHandler() {
  static std::function<void(const QString&)> handler;
  return handler;
}

// A box centres itself over its parent's window; a window not yet shown has no place of its
// own (it sits at the screen's corner), so the box then centres on the screen instead.
QWidget* PlacementOwner(QWidget* parent) {
  return parent != nullptr && parent->window()->isVisible() ? parent : nullptr;
}

void ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& text) {
  if (TestHandler()) {
    TestHandler()(text);
    return;
  }
  QMessageBox box(icon, QString(), text, QMessageBox::Ok, PlacementOwner(parent));
  box.exec();
}

}  // namespace

void ShowInformationBox(QWidget* parent, const QString& text) {
  ShowBox(QMessageBox::Information, parent, text);
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  ShowBox(QMessageBox::Critical, parent, text);
}

void SetInformationBoxHandlerForTesting(std::function<void(const QString&)> handler) {
  TestHandler() = std::move(handler);
}

}  // namespace stampwise::ui
