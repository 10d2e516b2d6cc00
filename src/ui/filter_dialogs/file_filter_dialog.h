#pragma once
// TFIF_Form: the modal dialog that edits the file filter, with the size group and the grouping
// of dropped files by extension.
#include "ui/filter_dialogs/filter_dialog_common.h"

class QLineEdit;

namespace stampwise::ui {

class TFIF_Form : public FilterDialog {
  Q_OBJECT

 public:
  explicit TFIF_Form(TData& data, QWidget* parent = nullptr);

 private:
  void ApplyEnablingRules() override;
  void Fill() override;
  bool Validate() override;
  void Store() override;
  [[nodiscard]] std::u16string DropEntry(const std::u16string& path, bool is_folder) const override;
  std::u16string& StoredPlacement() override;

  QCheckBox* size_ = nullptr;
  CodeComboBox* size_list_ = nullptr;
  QLineEdit* size_min_ = nullptr;
  QLabel* size_and_ = nullptr;
  QLineEdit* size_max_ = nullptr;
  CodeComboBox* unit_list_ = nullptr;
  QCheckBox* name_group_ = nullptr;
};

}  // namespace stampwise::ui
