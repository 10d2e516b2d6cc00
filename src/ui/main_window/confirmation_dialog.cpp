#include "ui/main_window/confirmation_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/global_data.h"
#include "ui/widgets/dialog_common.h"
#include "ui/widgets/text_wrap.h"

namespace stampwise::ui {

TCFM_Form::TCFM_Form(TData& records, QWidget* parent) : QDialog(parent), data_(records) {
  setObjectName(QStringLiteral("CFM_Form"));
  setWindowTitle(QStringLiteral("Processing Confirmation"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  CFM_Text = new QLabel(QStringLiteral("You have choosen to make changes to your file/folder "
                                       "selection.  Do you want to apply these changes ?"),
                        this);
  CFM_Text->setObjectName(QStringLiteral("CFM_Text"));
  CFM_Text->setWordWrap(true);

  CFM_Simulate = new QCheckBox(QStringLiteral("Preview the changes ( Simulation mode )"), this);
  CFM_Simulate->setObjectName(QStringLiteral("CFM_Simulate"));

  CFM_ButOK = new QPushButton(QStringLiteral("OK"), this);
  CFM_ButOK->setObjectName(QStringLiteral("CFM_ButOK"));
  CFM_ButOK->setAutoDefault(false);
  CFM_ButCancel = new QPushButton(QStringLiteral("Cancel"), this);
  CFM_ButCancel->setObjectName(QStringLiteral("CFM_ButCancel"));
  CFM_ButCancel->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CFM_ButOK);
  buttons->addWidget(CFM_ButCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CFM_Text);
  layout->addWidget(CFM_Simulate);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  FitText();

  connect(CFM_ButOK, &QPushButton::clicked, this, [this] { CFM_ButOKClick(); });
  // Escape reaches QDialog::reject, the same as this button.
  connect(CFM_ButCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCFM_Form::showEvent(QShowEvent* event) {
  TranslateWindow(*this);
  FitText();
  CFM_Simulate->setChecked(data_.Run.Simulate);
  CFM_ButCancel->setFocus();
  QDialog::showEvent(event);
  // Centred only now: the translated texts decide the size.
  CentreOver(*this, parentWidget());
}

void TCFM_Form::FitText() {
  // About fifty characters a line, in the dialog's own font so that it scales with the dpi,
  // and never narrower than the check box under it.
  const int preferred =
      std::max(50 * CFM_Text->fontMetrics().averageCharWidth(), CFM_Simulate->sizeHint().width());
  CFM_Text->setFixedWidth(WidthBreakingAtSpaces(CFM_Text->text(), CFM_Text->font(), preferred));
  layout()->activate();
  adjustSize();
}

void TCFM_Form::CFM_ButOKClick() {
  data_.Run.Simulate = CFM_Simulate->isChecked();
  accept();
}

}  // namespace stampwise::ui
