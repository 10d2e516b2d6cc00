/*
 * Asks whether to apply the changes and offers a simulation instead. Run.Simulate is loaded into
 * the box on each show and written back only by OK, so leaving the dialog in another way keeps the
 * earlier setting.
 */
#include "ui/main_window/confirmation_dialog.h"

#include <QCheckBox>
#include <QPushButton>

#include "shell/global_data.h"
#include "ui/widgets/dialog_common.h"

namespace stampwise::ui {

TCFM_Form::TCFM_Form(TData& records, QWidget* parent) : QDialog(parent), data_(records) {
  setObjectName(QStringLiteral("CFM_Form"));
  setWindowTitle(QStringLiteral("Processing Confirmation"));

  CFM_Simulate = new QCheckBox(QStringLiteral("Preview the changes ( Simulation mode )"), this);
  CFM_Simulate->setObjectName(QStringLiteral("CFM_Simulate"));
  // The check box must exist before this call, which takes it as part of the form.
  form_ = BuildQuestionForm(*this, QStringLiteral("CFM_"),
                            QStringLiteral("You have choosen to make changes to your file/folder "
                                           "selection.  Do you want to apply these changes ?"),
                            CFM_Simulate);
  FitQuestionText(*this, form_);

  connect(form_.ok, &QPushButton::clicked, this, [this] { CFM_ButOKClick(); });
}

void TCFM_Form::showEvent(QShowEvent* event) {
  PrepareQuestion(*this, form_);
  CFM_Simulate->setChecked(data_.Run.Simulate);
  QDialog::showEvent(event);
  // Centred only now: the translated texts decide the size.
  CentreOver(*this, parentWidget());
}

void TCFM_Form::CFM_ButOKClick() {
  // Stored before accept() closes the dialog, so the caller finds the choice already in place.
  data_.Run.Simulate = CFM_Simulate->isChecked();
  accept();
}

}  // namespace stampwise::ui
