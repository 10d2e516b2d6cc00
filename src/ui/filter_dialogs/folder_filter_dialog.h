#pragma once
// TFOF_Form: the modal dialog that edits the folder filter.
#include "ui/filter_dialogs/filter_dialog_common.h"

namespace stampwise::ui {

class TFOF_Form : public FilterDialog {
  Q_OBJECT

 public:
  explicit TFOF_Form(TData& data, QWidget* parent = nullptr);

 private:
  void ApplyEnablingRules() override;
  void Fill() override;
  bool Validate() override;
  void Store() override;
  [[nodiscard]] std::u16string DropEntry(const std::u16string& path, bool is_folder) const override;
  std::u16string& StoredPlacement() override;
};

}  // namespace stampwise::ui
