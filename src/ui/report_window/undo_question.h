#pragma once
// TUND_Form: asks, in the confirmation's form, whether the run that just ended is to be undone.
#include <QDialog>

#include "ui/widgets/question_form.h"

namespace stampwise::ui {

class TUND_Form : public QDialog {
  Q_OBJECT

 public:
  explicit TUND_Form(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QuestionForm form_;
};

}  // namespace stampwise::ui
