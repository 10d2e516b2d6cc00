/*
 * Applies the rules that decide which controls of a property tab are enabled, which pages show and
 * what the Advanced lists offer. UpdatePropertyTab first switches everything broadly and then lets
 * narrower rules override that, so the order of its steps matters. The rules read the settings
 * through PropertyFields, and the list step also writes a row's chosen code back there.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/shell.h"
#include "ui/main_window/property_steps.h"
#include "ui/widgets/code_combo_box.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/tri_state_check_box.h"

namespace stampwise::ui {
namespace {

// A row's list code counts only while its Toggle is set; a code left over from Advanced mode has
// no effect on pages or fields.
bool AnyAdvancedRowWith(const PropertyFields& fields, DateSource source) {
  for (const RowFields& row : fields.rows) {
    if (row.stamp->Toggle && row.stamp->List == CodeOf(source)) return true;
  }
  return false;
}

// Direct children only: Qt disables deeper widgets along with their parent, while a flag set on
// them separately survives the parent being enabled again.
void EnableChildren(QWidget* parent, bool enabled) {
  for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    child->setEnabled(enabled);
}

void ShowPages(const PropertyTabControls& tab, const PropertyFields& fields) {
  const bool offset = AnyAdvancedRowWith(fields, DateSource::Offset);
  tab.selector->setPageVisible(tab.page_random, AnyAdvancedRowWith(fields, DateSource::Randomize));
  tab.selector->setPageVisible(tab.page_offset, offset);
  // The Limit page needs both an Advanced row set to Offset and the limit box ticked, as it bounds
  // the result of an offset.
  tab.selector->setPageVisible(tab.page_limit, offset && *fields.limit);
}

void EnableByDateTime(const PropertyTabControls& tab, const PropertyFields& fields) {
  const bool d = *fields.date_time;
  for (const DateRowControls& row : tab.rows) {
    const bool advanced = fields.row(row.id)->stamp->Toggle;
    row.label->setEnabled(d);
    row.toggle->setEnabled(d);
    row.list->setEnabled(d && advanced);
    row.date->setEnabled(d && !advanced);
    row.time->setEnabled(d && !advanced);
    row.list->setVisible(advanced);
    // The list covers the same area as the pickers, which are disabled but not hidden, so it has
    // to be brought to the front.
    if (advanced) row.list->raise();
  }
  for (QLabel* hint : tab.row_hints) hint->setEnabled(d);
  const bool name_date = d && AnyAdvancedRowWith(fields, DateSource::NameDate);
  tab.date_pattern_label->setEnabled(name_date);
  tab.date_pattern->setEnabled(name_date);
  for (QWidget* page : {tab.page_offset, tab.page_limit, tab.page_random, tab.page_mask})
    EnableChildren(page, d);
}

// The list of an Advanced row offers neither its own entries nor the entered value of another
// Advanced row, since that row enters no value.
void RebuildLists(const PropertyTabControls& tab, const PropertyFields& fields) {
  for (const DateRowControls& row : tab.rows) {
    const RowFields& field = *fields.row(row.id);
    if (!field.stamp->Toggle) continue;
    // Starting from the full set restores entries that an earlier call removed for a row that has
    // since left Advanced mode.
    row.list->setEntries(*fields.date_sources);
    row.list->removeCode(CodeOf(field.own_tab_entry));
    row.list->removeCode(CodeOf(field.own_item_entry));
    for (const RowFields& other : fields.rows) {
      if (other.id != field.id && other.stamp->Toggle)
        row.list->removeCode(CodeOf(other.own_tab_entry));
    }
    // The chosen entry may just have been removed, so the code the list really selected is stored,
    // and never one below that of NoChanges.
    field.stamp->List =
        std::max(row.list->selectCode(field.stamp->List), CodeOf(DateSource::NoChanges));
  }
}

}  // namespace

void UpdatePropertyTab(const PropertyTabControls& tab, const PropertyFields& fields, bool enabled,
                       const TShell& shell) {
  EnableChildren(tab.tab, enabled);
  if (!enabled) {
    // The tab's direct children do not include the page contents, so these are switched off
    // separately.
    for (QWidget* page : tab.subPages()) EnableChildren(page, false);
    return;
  }
  if (tab.is_file) {
    tab.but_attributes->setEnabled(shell.FolderNum() > 0);
    tab.but_date_time->setEnabled(shell.FolderNum() > 0);
  }
  // Must follow the general enabling above, which would otherwise turn these two boxes back on for
  // a volume that is not NTFS.
  tab.attributes[kCompress]->setEnabled(shell.IsNTFS());
  tab.attributes[kIndex]->setEnabled(shell.IsNTFS());
  tab.selector->setEnabled(true);
  tab.but_advanced->setEnabled(true);
  if (tab.sub_dir) tab.sub_dir->setEnabled(true);
  ShowPages(tab, fields);
  tab.config->setVisible(fields.filter_active);
  EnableByDateTime(tab, fields);
  RebuildLists(tab, fields);
}

}  // namespace stampwise::ui
