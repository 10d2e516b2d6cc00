#pragma once
// Windows are laid out at 96 dpi in pixels and scaled by Qt; each control gets its component
// name, by which translation, tests and the processing controller find it.
#include <QRect>
#include <QString>

namespace stampwise::ui {

template <typename Widget>
Widget* Named(Widget* widget, const QString& name, const QRect& geometry) {
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  return widget;
}

}  // namespace stampwise::ui
