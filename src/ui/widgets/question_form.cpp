/*
 * Builds a question dialog and sizes it in a later step, because the width depends on the final
 * words. BuildQuestionForm() returns pointers to controls that the dialog owns, so the form must
 * not outlive the dialog. PrepareQuestion() translates first and measures after that; the other
 * way round, the width would fit the untranslated text.
 */
#include "ui/widgets/question_form.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/widgets/dialog_common.h"
#include "ui/widgets/text_wrap.h"

namespace stampwise::ui {

QuestionForm BuildQuestionForm(QDialog& dialog, const QString& prefix, const QString& text,
                               QWidget* below_text) {
  dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QuestionForm form;
  form.text = new QLabel(text, &dialog);
  form.text->setObjectName(prefix + QStringLiteral("Text"));
  form.text->setWordWrap(true);
  form.ok = new QPushButton(QStringLiteral("OK"), &dialog);
  form.ok->setObjectName(prefix + QStringLiteral("ButOK"));
  // Keeps OK from becoming the default button when it gets the focus; Cancel keeps that role.
  form.ok->setAutoDefault(false);
  form.cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  form.cancel->setObjectName(prefix + QStringLiteral("ButCancel"));
  form.cancel->setDefault(true);
  form.below_text = below_text;

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(form.ok);
  buttons->addWidget(form.cancel);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(form.text);
  // Adding the control to the layout also makes it a child of the dialog.
  if (below_text != nullptr) layout->addWidget(below_text);
  layout->addLayout(buttons);
  // Holds the dialog at the layout's size hint, so it follows the text and cannot be resized by
  // hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Escape reaches QDialog::reject, the same as this button.
  QObject::connect(form.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  return form;
}

void FitQuestionText(QDialog& dialog, const QuestionForm& form) {
  QLabel& text = *form.text;
  const int below = form.below_text != nullptr ? form.below_text->sizeHint().width() : 0;
  // With an average character of 7 pixels this is 350; a control 400 wide raises it to 400.
  const int preferred = std::max(50 * text.fontMetrics().averageCharWidth(), below);
  text.setFixedWidth(WidthBreakingAtSpaces(text.text(), text.font(), preferred));
  // Recomputes the layout now, so that adjustSize() works from the new text width.
  dialog.layout()->activate();
  dialog.adjustSize();
}

void PrepareQuestion(QDialog& dialog, const QuestionForm& form) {
  TranslateWindow(dialog);
  FitQuestionText(dialog, form);
  form.cancel->setFocus();
}

}  // namespace stampwise::ui
