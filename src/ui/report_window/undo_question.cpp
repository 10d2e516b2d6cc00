/*
 * Asks for confirmation before an undo, with a form built once by the shared question helpers and
 * prepared again at each showing. Only the OK button is wired here, to accept(), which is the
 * result AskUndo() waits for.
 */
#include "ui/report_window/undo_question.h"

#include <QPushButton>

#include "ui/widgets/dialog_common.h"

namespace stampwise::ui {

TUND_Form::TUND_Form(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UND_Form"));
  setWindowTitle(QStringLiteral("Undo Confirmation"));
  form_ = BuildQuestionForm(*this, QStringLiteral("UND_"),
                            QStringLiteral("Undo the run that just ended? Every item it changed "
                                           "is put back, unless it was changed again since."),
                            nullptr);
  FitQuestionText(*this, form_);
  connect(form_.ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TUND_Form::showEvent(QShowEvent* event) {
  PrepareQuestion(*this, form_);
  QDialog::showEvent(event);
  // Repeated at each showing, because the parent may have moved since.
  CentreOver(*this, parentWidget());
}

}  // namespace stampwise::ui
