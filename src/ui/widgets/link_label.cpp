/*
 * Turns a QLabel into a click source: the constructor colours it through the palette and the
 * release handler emits clicked().
 */
#include "ui/widgets/link_label.h"

#include <QMouseEvent>

namespace stampwise::ui {

LinkLabel::LinkLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setCursor(Qt::PointingHandCursor);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, Qt::blue);
  setPalette(colours);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A press dragged off the label and released outside emits nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
  QLabel::mouseReleaseEvent(event);
}

}  // namespace stampwise::ui
