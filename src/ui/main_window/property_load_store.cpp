/*
 * Moves the values of a property tab between its controls and the record, and copies settings from
 * one tab's controls to another's. Controls and fields are paired by array index or row id, so
 * both sides must keep the same order. Giving a picker a value also ticks its box; where the ticks
 * matter they are therefore set after the values. Storing converts on the way: texts become
 * numbers, and the two pickers of a row become one date and time.
 */
#include <QCheckBox>
#include <QLineEdit>

#include "engine/date_arithmetic.h"
#include "ui/main_window/offset_text.h"
#include "ui/main_window/property_steps.h"
#include "ui/widgets/code_combo_box.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/hint_label.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/tri_state_check_box.h"

namespace stampwise::ui {
namespace {

// N is deduced from both arrays, so boxes and fields of different number do not compile.
template <std::size_t N>
void LoadBoxes(const std::array<QCheckBox*, N>& boxes, const std::array<bool*, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) boxes[i]->setChecked(*fields[i]);
}

template <std::size_t N>
void StoreBoxes(const std::array<QCheckBox*, N>& boxes, const std::array<bool*, N>& fields) {
  for (std::size_t i = 0; i < N; ++i) *fields[i] = boxes[i]->isChecked();
}

void LoadPickers(const std::array<DateTimePicker*, 4>& pickers,
                 const std::array<TDateTime*, 4>& fields) {
  for (std::size_t i = 0; i < 4; ++i) pickers[i]->setValue(*fields[i]);
}

void StorePickers(const std::array<DateTimePicker*, 4>& pickers,
                  const std::array<TDateTime*, 4>& fields) {
  for (std::size_t i = 0; i < 4; ++i) *fields[i] = pickers[i]->value();
}

// Both lists of a property tab begin with "No changes".
static_assert(CodeOf(DateSource::NoChanges) == CodeOf(NameCase::NoChanges));
// Raises a code below that of NoChanges to it, so no lower code reaches a record from a list. The
// assertion above lets the one constant serve the date lists and the name list.
std::int32_t SelectedCodeOrNone(const CodeComboBox& list) {
  return std::max(list.selectedCode(), CodeOf(DateSource::NoChanges));
}

}  // namespace

void LoadPropertyTab(const PropertyTabControls& tab, const PropertyFields& fields,
                     const PropertyTabTexts& texts) {
  tab.selected->setText(texts.selection);
  tab.but_attributes->setToolTip(texts.copy_attributes_hint);
  tab.but_date_time->setToolTip(texts.copy_date_time_hint);
  for (std::size_t i = 0; i < 6; ++i) tab.attributes[i]->setState(*fields.attributes[i]);
  tab.date_time->setChecked(*fields.date_time);
  for (const DateRowControls& row : tab.rows) {
    // Each row of the tab needs its counterpart in fields, because the lookup is not tested for
    // null.
    const TStampRow& stamp = *fields.row(row.id)->stamp;
    // Where the created time is set, the Created row says where it is kept.
    const QString kept_hint = row.id == RowId::Created ? texts.created_kept_hint : QString();
    // The Created row can thus show two lines, the right-click hint and below it where the time is
    // kept; the other rows show the first alone.
    const QString picker_hint =
        kept_hint.isEmpty() ? texts.right_click_hint : texts.right_click_hint + u'\n' + kept_hint;
    // Set even when empty, which removes a hint left by an earlier load.
    row.label->setToolTip(kept_hint);
    row.list->setToolTip(kept_hint);
    row.date->setToolTip(picker_hint);
    row.time->setToolTip(picker_hint);
    row.toggle->setToolTip(texts.toggle_hint);
    // A value ticks the picker's box, so the boxes come after the values.
    row.date->setValue(stamp.DT);
    row.time->setValue(stamp.DT);
    row.date->setChecked(stamp.Date);
    row.time->setChecked(stamp.Time);
    // The entries go in before the code is selected, as the code has to be found among them.
    row.list->setEntries(*fields.date_sources);
    row.list->selectCode(stamp.List);
  }
  tab.name_list->setEntries(*fields.name_cases);
  tab.name_list->selectCode(*fields.name_list);
  // Written in decimal whatever was typed: an offset entered as "$10" is stored as 16 and comes
  // back as "16".
  for (std::size_t i = 0; i < 6; ++i) tab.offsets[i]->setText(QString::number(*fields.offsets[i]));
  tab.limit->setChecked(*fields.limit);
  LoadBoxes(tab.forces, fields.forces);
  LoadPickers(tab.limit_pickers, fields.limits);
  LoadPickers(tab.random_pickers, fields.randoms);
  tab.random_strict->setChecked(*fields.random_strict);
  LoadBoxes(tab.masks, fields.masks);
  // The box is optional, but a tab that has it needs fields with a sub_dir pointer.
  if (tab.sub_dir) tab.sub_dir->setChecked(*fields.sub_dir);
  tab.date_pattern->setText(ToQString(*fields.date_pattern));
  tab.selector->setActivePage(tab.page_general);
}

void StorePropertyTab(const PropertyTabControls& tab, const PropertyFields& fields,
                      const QObject* sender) {
  for (std::size_t i = 0; i < 6; ++i) *fields.attributes[i] = tab.attributes[i]->state();
  *fields.date_time = tab.date_time->isChecked();
  for (const DateRowControls& row : tab.rows) {
    TStampRow& stamp = *fields.row(row.id)->stamp;
    // Loading gives both pickers of a row the whole stamp, so the date of one has to be joined
    // with the time of the other.
    stamp.DT = CombineDateTime(row.date->value(), row.time->value());
    stamp.Date = row.date->isChecked();
    stamp.Time = row.time->isChecked();
    stamp.List = SelectedCodeOrNone(*row.list);
    // The click is known only by its sender, and the switch itself lives in the record. Each store
    // with the toggle as sender flips it, so one click must lead to exactly one store; with
    // another sender it keeps its state.
    if (sender == row.toggle) stamp.Toggle = !stamp.Toggle;
  }
  *fields.name_list = SelectedCodeOrNone(*tab.name_list);
  // A text that does not convert is stored as 0, for instance "12a".
  for (std::size_t i = 0; i < 6; ++i) *fields.offsets[i] = StoredOffset(tab.offsets[i]->text());
  *fields.limit = tab.limit->isChecked();
  StoreBoxes(tab.forces, fields.forces);
  StorePickers(tab.limit_pickers, fields.limits);
  StorePickers(tab.random_pickers, fields.randoms);
  *fields.random_strict = tab.random_strict->isChecked();
  StoreBoxes(tab.masks, fields.masks);
  if (tab.sub_dir) *fields.sub_dir = tab.sub_dir->isChecked();
  *fields.date_pattern = ToU16(tab.date_pattern->text());
}

// Works on the controls alone; the target's record follows when its tab is next stored.
void CopyAttributeStates(const PropertyTabControls& from, const PropertyTabControls& to) {
  for (std::size_t i = 0; i < 6; ++i) to.attributes[i]->setState(from.attributes[i]->state());
}

// Copies between controls, not records. The Photo row, the lists, the random range and the date
// pattern are not carried over.
void CopyDateTimeSettings(const PropertyTabControls& from, const PropertyTabControls& to) {
  to.date_time->setChecked(from.date_time->isChecked());
  for (const RowId id : {RowId::Created, RowId::Modified, RowId::Accessed}) {
    // The three rows must exist in both tabs, as the lookups are dereferenced untested.
    const DateRowControls& source = *from.row(id);
    const DateRowControls& target = *to.row(id);
    target.date->setValue(source.date->value());
    target.time->setValue(source.time->value());
  }
  // The ticks follow in a second pass, once the values are in; set earlier, a cleared box would be
  // ticked again by its value.
  for (const RowId id : {RowId::Created, RowId::Modified, RowId::Accessed}) {
    to.row(id)->date->setChecked(from.row(id)->date->isChecked());
    to.row(id)->time->setChecked(from.row(id)->time->isChecked());
  }
  for (std::size_t i = 0; i < 6; ++i) to.masks[i]->setChecked(from.masks[i]->isChecked());
  // The text is copied unconverted, so a hexadecimal or malformed entry arrives exactly as typed.
  for (std::size_t i = 0; i < 6; ++i) to.offsets[i]->setText(from.offsets[i]->text());
  to.limit->setChecked(from.limit->isChecked());
  for (std::size_t i = 0; i < 4; ++i) to.limit_pickers[i]->setValue(from.limit_pickers[i]->value());
  for (std::size_t i = 0; i < 2; ++i) to.forces[i]->setChecked(from.forces[i]->isChecked());
}

}  // namespace stampwise::ui
