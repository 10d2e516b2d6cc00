#pragma once
// TCFM_Form: asks before a run whether the changes are to be applied, and offers simulation.
#include <QDialog>

#include "ui/widgets/question_form.h"

namespace stampwise {
class TData;
}

class QCheckBox;

namespace stampwise::ui {

class TCFM_Form : public QDialog {
  Q_OBJECT

 public:
  explicit TCFM_Form(TData& data, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CFM_ButOKClick();

  TData& data_;
  QCheckBox* CFM_Simulate = nullptr;
  QuestionForm form_;
};

}  // namespace stampwise::ui
