// The main window's side of the date and time menu of the row pickers.
#include "platform/clock.h"
#include "shell/global_data.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/property_fields.h"
#include "ui/main_window/property_steps.h"
#include "ui/widgets/popup_menu.h"

namespace stampwise::ui {

// Null for a widget that is in no row of either tab; both menu handlers then do nothing.
const PropertyTabControls* TMN_Form::TabOf(const QWidget* picker) const {
  if (file_.rowOf(picker)) return &file_;
  if (folder_.rowOf(picker)) return &folder_;
  return nullptr;
}

void TMN_Form::DT_MenuPopup(QWidget* picker) {
  const PropertyTabControls* tab = TabOf(picker);
  if (tab == nullptr) return;
  PrepareDateTimeMenu(*DT_Menu, *tab,
                      tab->is_file ? FieldsOf(root_.Files) : FieldsOf(root_.Folders), picker);
}

void TMN_Form::DT_MenuClick(const QString& item) {
  // The picker the menu was opened on tells which tab, and so which records, the item acts on.
  const QWidget* picker = DT_Menu->popupComponent();
  const PropertyTabControls* tab = TabOf(picker);
  if (tab == nullptr) return;
  ExecuteDateTimeMenu(item, *tab, tab->is_file ? FieldsOf(root_.Files) : FieldsOf(root_.Folders),
                      picker, platform::LocalNow());
  // The null sender stores the new values and marks a change without any toggle button counting as
  // pressed.
  DetectControlChanges(nullptr);
}

}  // namespace stampwise::ui
