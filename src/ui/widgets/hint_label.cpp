/*
 * Passes mouse movement on as a signal and, on request, shows the tool tip itself.
 */
#include "ui/widgets/hint_label.h"

#include <QHelpEvent>
#include <QToolTip>
#include <limits>

namespace stampwise::ui {

// Without tracking, Qt reports moves only while a button is held.
HintLabel::HintLabel(QWidget* parent) : QLabel(parent) { setMouseTracking(true); }

void HintLabel::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved();
  QLabel::mouseMoveEvent(event);
}

bool HintLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && lasting_hint_ && !toolTip().isEmpty()) {
    const auto* help = static_cast<QHelpEvent*>(event);
    // The largest possible duration replaces Qt's usual timeout.
    QToolTip::showText(help->globalPos(), toolTip(), this, rect(), std::numeric_limits<int>::max());
    return true;
  }
  return QLabel::event(event);
}

}  // namespace stampwise::ui
