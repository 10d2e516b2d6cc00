#pragma once
// The form of the questions asked before a run: a fixed dialog with a word-wrapped text, an
// optional control under it, and OK and Cancel at the right (Cancel is the default and the
// Escape button), centred over its owner when shown.
#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace stampwise::ui {

struct QuestionForm {
  QLabel* text = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QWidget* below_text = nullptr;
};

// Lays the dialog out; the controls are named prefix + "Text", "ButOK" and "ButCancel". Cancel
// rejects the dialog; what OK does is the caller's.
[[nodiscard]] QuestionForm BuildQuestionForm(QDialog& dialog, const QString& prefix,
                                             const QString& text, QWidget* below_text);

// Sizes the text for its current (possibly translated) words: about fifty characters a line in
// the dialog's own font, so that it scales with the dpi, and never narrower than the control
// under it.
void FitQuestionText(QDialog& dialog, const QuestionForm& form);

// The first steps of showing: translated, fitted, Cancel focused. The dialog is centred over its
// owner only after QDialog::showEvent, as the translated texts decide the size.
void PrepareQuestion(QDialog& dialog, const QuestionForm& form);

}  // namespace stampwise::ui
