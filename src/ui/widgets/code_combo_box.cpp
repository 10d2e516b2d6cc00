/*
 * Keeps each entry's code as the item data of a combo box, so that callers work with codes while
 * the positions stay internal. The setters block signals, and changed() hangs on activated, which
 * Qt raises for user choices only.
 */
#include "ui/widgets/code_combo_box.h"

#include "ui/widgets/qt_text.h"

namespace stampwise::ui {

CodeComboBox::CodeComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, &CodeComboBox::changed);
}

void CodeComboBox::setEntries(const ChoiceList& entries) {
  const QSignalBlocker blocker(this);
  clear();
  for (const ChoiceEntry& entry : entries) addItem(ToQString(entry.text), entry.code);
}

void CodeComboBox::removeCode(std::int32_t code) {
  const int index = findData(code);
  if (index >= 0) removeItem(index);
}

bool CodeComboBox::hasCode(std::int32_t code) const { return findData(code) >= 0; }

std::vector<std::int32_t> CodeComboBox::codes() const {
  std::vector<std::int32_t> result;
  result.reserve(static_cast<std::size_t>(count()));
  for (int i = 0; i < count(); ++i) result.push_back(itemData(i).toInt());
  return result;
}

std::int32_t CodeComboBox::selectCode(std::int32_t code) {
  int index = findData(code);
  if (index < 0) index = findData(0);
  const QSignalBlocker blocker(this);
  setCurrentIndex(index);
  return selectedCode();
}

// Without the test, the empty data of a missing selection would convert to 0, which is itself a
// valid code.
std::int32_t CodeComboBox::selectedCode() const {
  return currentIndex() < 0 ? -1 : currentData().toInt();
}

}  // namespace stampwise::ui
