#pragma once
// TCFM_Form: asks before a run whether the changes are to be applied, and offers simulation.
#include <QDialog>

namespace stampwise {
class TData;
}

class QCheckBox;
class QLabel;
class QPushButton;

namespace stampwise::ui {

class TCFM_Form : public QDialog {
  Q_OBJECT

 public:
  explicit TCFM_Form(TData& data, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CFM_ButOKClick();
  // Sizes the text for its current (possibly translated) words.
  void FitText();

  TData& data_;
  QLabel* CFM_Text = nullptr;
  QCheckBox* CFM_Simulate = nullptr;
  QPushButton* CFM_ButOK = nullptr;
  QPushButton* CFM_ButCancel = nullptr;
};

}  // namespace stampwise::ui
