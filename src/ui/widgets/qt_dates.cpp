#include "ui/widgets/qt_dates.h"

namespace stampwise::ui {

// Held as UTC so that a wall-clock time inside a daylight-saving gap is kept as entered.
QDateTime ToQDateTime(TDateTime value) {
  const CalendarTime t = DecodeDateTime(value);
  return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, t.millisecond),
                   Qt::UTC);
}

TDateTime FromQDateTime(const QDateTime& value) {
  const QDate d = value.date();
  const QTime t = value.time();
  return EncodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()})
      .value_or(0.0);
}

}  // namespace stampwise::ui
