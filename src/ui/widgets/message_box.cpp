#include "ui/widgets/message_box.h"

#include <QMessageBox>

namespace stampwise::ui {
namespace {

std::function<void(const QString&)>& TestHandler() {
  static std::function<void(const QString&)> handler;
  return handler;
}

void ShowBox(QMessageBox::Icon icon, QWidget* parent, const QString& text) {
  if (TestHandler()) {
    TestHandler()(text);
    return;
  }
  QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

void ShowInformationBox(QWidget* parent, const QString& text) { ShowBox(QMessageBox::Information, parent, text); }

void ShowErrorBox(QWidget* parent, const QString& text) { ShowBox(QMessageBox::Critical, parent, text); }

void SetInformationBoxHandlerForTesting(std::function<void(const QString&)> handler) {
  TestHandler() = std::move(handler);
}

}  // namespace stampwise::ui
