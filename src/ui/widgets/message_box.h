#pragma once
// The message box of validation errors and hints: information icon and one OK button.
#include <QString>
#include <functional>

class QWidget;

namespace stampwise::ui {

void ShowInformationBox(QWidget* parent, const QString& text);
// The general error display: the error icon and one OK button.
void ShowErrorBox(QWidget* parent, const QString& text);

// Tests take the texts of both boxes instead of a modal box; an empty handler restores the box.
void SetInformationBoxHandlerForTesting(std::function<void(const QString&)> handler);

}  // namespace stampwise::ui
