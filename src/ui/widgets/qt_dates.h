#pragma once
// Day-count values and Qt's date and time types.
#include <QDateTime>

#include "platform/calendar.h"

namespace stampwise::ui {

QDateTime ToQDateTime(TDateTime value);
TDateTime FromQDateTime(const QDateTime& value);

}  // namespace stampwise::ui
