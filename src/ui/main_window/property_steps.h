#pragma once
// The steps that move values between a property tab and its record, and the tab rules.
#include <QString>

#include "platform/calendar.h"
#include "ui/main_window/property_fields.h"
#include "ui/main_window/property_tab.h"

class QObject;

namespace stampwise {
class TShell;
}

namespace stampwise::ui {

// The texts a tab shows besides its captions.
struct PropertyTabTexts {
  QString selection;
  QString copy_attributes_hint;
  QString copy_date_time_hint;
  QString right_click_hint;
  QString toggle_hint;
  QString created_kept_hint;  // empty unless the selection's created time is kept apart
};

void LoadPropertyTab(const PropertyTabControls& tab, const PropertyFields& fields,
                     const PropertyTabTexts& texts);
// sender: a toggle button of the tab flips its row's mode; any other leaves the modes.
void StorePropertyTab(const PropertyTabControls& tab, const PropertyFields& fields,
                      const QObject* sender);

// The six attribute boxes of `to` take the states of those of `from`.
void CopyAttributeStates(const PropertyTabControls& from, const PropertyTabControls& to);
// The date and time settings of the Created, Modified and Accessed rows, masks, offsets and
// limits of `from` go to `to`; photo row, modes, lists and random settings stay.
void CopyDateTimeSettings(const PropertyTabControls& from, const PropertyTabControls& to);

// The enabling, page and list rules; writes the code of every Advanced row after its rebuild.
void UpdatePropertyTab(const PropertyTabControls& tab, const PropertyFields& fields, bool enabled,
                       const TShell& shell);

// The date and time menu: which items show for a picker, and what an item does.
class PopupMenu;
void PrepareDateTimeMenu(PopupMenu& menu, const PropertyTabControls& tab,
                         const PropertyFields& fields, const QWidget* picker);
void ExecuteDateTimeMenu(const QString& item, const PropertyTabControls& tab,
                         const PropertyFields& fields, const QWidget* picker, TDateTime now);

}  // namespace stampwise::ui
