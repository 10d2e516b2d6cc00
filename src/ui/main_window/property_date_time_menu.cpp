/*
 * Decides which entries of the pickers' context menu are visible and carries out the chosen one.
 * Entries are recognised by object name, and the row the menu belongs to is found from the picker
 * it was opened on. A row whose Toggle is set is not offered as a source for pasting and is passed
 * over by the entries that set all rows.
 */
#include <QAction>

#include "ui/main_window/property_steps.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/popup_menu.h"

namespace stampwise::ui {
namespace {

struct PasteItem {
  RowId row;
  const char* name;
};
constexpr PasteItem kPasteItems[] = {{RowId::Created, "DT_MenuAsCreated"},
                                     {RowId::Modified, "DT_MenuAsModified"},
                                     {RowId::Accessed, "DT_MenuAsAccessed"},
                                     {RowId::Photo, "DT_MenuAsPhoto"}};

// The row must exist in fields, as the result of the lookup is dereferenced without a test.
bool IsBasic(const PropertyFields& fields, RowId id) { return !fields.row(id)->stamp->Toggle; }

enum class Part { Date, Time, Both };

void SetNow(const DateRowControls& row, Part part, TDateTime now) {
  // Both passes this test and the next one, so it sets the two pickers.
  if (part != Part::Time) row.date->setValue(now);
  if (part != Part::Date) row.time->setValue(now);
}

}  // namespace

void PrepareDateTimeMenu(PopupMenu& menu, const PropertyTabControls& tab,
                         const PropertyFields& fields, const QWidget* picker) {
  const DateRowControls* own = tab.rowOf(picker);
  const QList<QAction*> items = menu.actions();
  for (QAction* item : items) {
    item->setEnabled(true);
    // Everything starts hidden, so a paste entry that matches no name in the table stays out of
    // sight.
    item->setVisible(false);
  }
  for (QAction* item : items) {
    const QString name = item->objectName();
    if (!name.startsWith(QLatin1String("DT_MenuAs"))) {
      item->setVisible(!item->isSeparator());
      continue;
    }
    for (const PasteItem& paste : kPasteItems) {
      if (name != QLatin1String(paste.name)) continue;
      const DateRowControls* source = tab.row(paste.row);
      // The null test must come first: the folder fields have no Photo row, and IsBasic would
      // dereference a null pointer for it.
      item->setVisible(source != nullptr && source != own && IsBasic(fields, paste.row));
    }
  }
}

void ExecuteDateTimeMenu(const QString& item, const PropertyTabControls& tab,
                         const PropertyFields& fields, const QWidget* picker, TDateTime now) {
  const DateRowControls* own = tab.rowOf(picker);
  if (own == nullptr) return;
  const std::pair<const char*, Part> own_row[] = {
      {"DT_MenuBoth", Part::Both}, {"DT_MenuDate", Part::Date}, {"DT_MenuTime", Part::Time}};
  const std::pair<const char*, Part> all_rows[] = {{"DT_MenuAllBoth", Part::Both},
                                                   {"DT_MenuAllDate", Part::Date},
                                                   {"DT_MenuAllTime", Part::Time}};
  for (const auto& [name, part] : own_row) {
    if (item == QLatin1String(name)) SetNow(*own, part, now);
  }
  for (const auto& [name, part] : all_rows) {
    if (item != QLatin1String(name)) continue;
    for (const DateRowControls& row : tab.rows) {
      // All rows receive the same moment, as now is handed in rather than read per row.
      if (IsBasic(fields, row.id)) SetNow(row, part, now);
    }
  }
  for (const PasteItem& paste : kPasteItems) {
    const DateRowControls* source = tab.row(paste.row);
    if (item != QLatin1String(paste.name) || source == nullptr) continue;
    // Date and time are both pasted, whichever of the row's two pickers the menu was opened on.
    own->date->setValue(source->date->value());
    own->time->setValue(source->time->value());
  }
}

}  // namespace stampwise::ui
