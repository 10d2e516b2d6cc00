/*
 * Maps Qt's check states to TCheckBoxState and back, and replaces the step a click takes.
 */
#include "ui/widgets/tri_state_check_box.h"

namespace stampwise::ui {

TriStateCheckBox::TriStateCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent) {
  setTristate(true);
}

TCheckBoxState TriStateCheckBox::state() const {
  switch (checkState()) {
    case Qt::Unchecked: return cbUnchecked;
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: break;
  }
  // The grayed case leaves the switch, so a return follows it on every path.
  return cbGrayed;
}

void TriStateCheckBox::setState(TCheckBoxState state) {
  switch (state) {
    case cbUnchecked: setCheckState(Qt::Unchecked); return;
    case cbChecked: setCheckState(Qt::Checked); return;
    case cbGrayed: break;
  }
  setCheckState(Qt::PartiallyChecked);
}

// QCheckBox calls this for a click. Its own version would go from clear to partly checked and then
// to checked, so the order is spelled out here.
void TriStateCheckBox::nextCheckState() {
  switch (checkState()) {
    case Qt::Unchecked: setCheckState(Qt::Checked); return;
    case Qt::Checked: setCheckState(Qt::PartiallyChecked); return;
    case Qt::PartiallyChecked: break;
  }
  setCheckState(Qt::Unchecked);
}

}  // namespace stampwise::ui
