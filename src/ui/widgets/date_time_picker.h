#pragma once
// A date or a time picker over a whole day-count value, with an optional built-in check box.
// A date picker shows and edits the date part, a time picker the time part; the other part of
// the value is kept. Giving the picker a value, by code or by the user, ticks its check box.
#include <QWidget>

#include "platform/calendar.h"

class QCheckBox;
class QDateTimeEdit;

namespace stampwise::ui {

class PopupMenu;

class DateTimePicker : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { Date, Time };

  DateTimePicker(Kind kind, bool with_check_box, QWidget* parent = nullptr);

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] TDateTime value() const { return value_; }
  void setValue(TDateTime value);

  [[nodiscard]] bool hasCheckBox() const { return check_box_ != nullptr; }
  // A picker without a check box always reads as ticked.
  [[nodiscard]] bool isChecked() const;
  void setChecked(bool checked);

  // The menu opened by a right click anywhere on the picker.
  void setPopupMenu(PopupMenu* menu) { popup_menu_ = menu; }
  [[nodiscard]] PopupMenu* popupMenu() const { return popup_menu_; }

 signals:
  // Raised by the user's edits only (value or check box), never by the setters.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showValue();
  void takeEditedValue();

  Kind kind_;
  TDateTime value_ = 0;
  QCheckBox* check_box_ = nullptr;
  QDateTimeEdit* edit_ = nullptr;
  PopupMenu* popup_menu_ = nullptr;
  bool showing_ = false;
};

}  // namespace stampwise::ui
