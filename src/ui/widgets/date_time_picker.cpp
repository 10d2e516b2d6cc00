/*
 * Edits one half of a day-count value through a Qt date-time editor. value_ is the master copy:
 * showValue() writes it to the editor, and takeEditedValue() merges the user's edit back, ticks
 * the check box and raises changed(). The flag showing_ separates the two directions.
 */
#include "ui/widgets/date_time_picker.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>

#include "ui/widgets/popup_menu.h"
#include "ui/widgets/qt_dates.h"

namespace stampwise::ui {
namespace {

// The short date form of the user's locale, always with a four-digit year.
QString DateDisplayFormat() {
  QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
  // The test comes first because replacing "yy" inside "yyyy" would double it to eight letters. A
  // format such as dd.MM.yy becomes dd.MM.yyyy.
  if (!format.contains(QLatin1String("yyyy")))
    format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

}  // namespace

DateTimePicker::DateTimePicker(Kind kind, bool with_check_box, QWidget* parent)
    : QWidget(parent), kind_(kind) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  if (with_check_box) {
    check_box_ = new QCheckBox(this);
    check_box_->setChecked(true);
    layout->addWidget(check_box_);
    connect(check_box_, &QCheckBox::clicked, this, &DateTimePicker::changed);
    check_box_->installEventFilter(this);
  }
  edit_ = new QDateTimeEdit(this);
  // UTC has no daylight saving changes, so no time of day is skipped or repeated on any date.
  edit_->setTimeSpec(Qt::UTC);
  edit_->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
  if (kind_ == Kind::Date) {
    edit_->setDisplayFormat(DateDisplayFormat());
    edit_->setCalendarPopup(true);
  } else {
    edit_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  }
  layout->addWidget(edit_, 1);
  edit_->installEventFilter(this);
  // The inner line edit would otherwise open its own context menu, so it is filtered as well.
  if (auto* line = edit_->findChild<QLineEdit*>()) line->installEventFilter(this);
  installEventFilter(this);
  // Only the shown part counts: a date picker reacts to its date, a time picker to its time.
  auto edited = [this] {
    if (!showing_) takeEditedValue();
  };
  if (kind_ == Kind::Date) {
    connect(edit_, &QDateTimeEdit::dateChanged, this, edited);
  } else {
    connect(edit_, &QDateTimeEdit::timeChanged, this, edited);
  }
  showValue();
}

void DateTimePicker::setValue(TDateTime value) {
  value_ = value;
  showValue();
  if (check_box_) check_box_->setChecked(true);
}

bool DateTimePicker::isChecked() const { return check_box_ == nullptr || check_box_->isChecked(); }

void DateTimePicker::setChecked(bool checked) {
  if (check_box_) check_box_->setChecked(checked);
}

void DateTimePicker::showValue() {
  // setDateTime() raises the change signals before it returns; the flag keeps them from being
  // taken for a user's edit.
  showing_ = true;
  edit_->setDateTime(ToQDateTime(value_));
  showing_ = false;
}

void DateTimePicker::takeEditedValue() {
  const QDateTime shown = edit_->dateTime();
  if (kind_ == Kind::Date) {
    // Whole days are the date and the fraction is the time: with value 2.75, picking day 5 gives
    // 5.75.
    value_ = CombineDayAndTime(DatePart(FromQDateTime(shown)), TimePart(value_));
  } else {
    value_ = CombineDayAndTime(DatePart(value_), TimePart(FromQDateTime(shown)));
  }
  if (check_box_) check_box_->setChecked(true);
  emit changed();
}

bool DateTimePicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu && popup_menu_ && isEnabled()) {
    popup_menu_->popupFor(this, static_cast<QContextMenuEvent*>(event)->globalPos());
    // Returning true stops the event here, so the child's standard menu does not appear too.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace stampwise::ui
