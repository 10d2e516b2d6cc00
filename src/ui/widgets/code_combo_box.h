#pragma once
// A drop-down list without free text whose entries carry a code: selected and read by code,
// never by position.
#include <QComboBox>

#include "model/choice_lists.h"

namespace stampwise::ui {

class CodeComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit CodeComboBox(QWidget* parent = nullptr);

  // Replaces the entries; the selection is left to selectCode().
  void setEntries(const ChoiceList& entries);
  void removeCode(std::int32_t code);
  [[nodiscard]] bool hasCode(std::int32_t code) const;
  [[nodiscard]] std::vector<std::int32_t> codes() const;

  // Selects the entry of that code, else the one of code 0 ("No changes"); returns the code
  // now selected (-1 when the list has neither).
  std::int32_t selectCode(std::int32_t code);
  // The code of the selected entry, -1 when nothing is selected.
  [[nodiscard]] std::int32_t selectedCode() const;

 signals:
  // Raised when the user picks an entry, never by the setters.
  void changed();
};

}  // namespace stampwise::ui
