/*
 * Splits a two-cell glyph into the normal and disabled pictures of one icon, so that Qt switches
 * the look with the button's enabled state.
 */
#include "ui/widgets/image_button.h"

#include <QIcon>
#include <QPixmap>

namespace stampwise::ui {

ImageButton::ImageButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setFocusPolicy(Qt::TabFocus);
}

void ImageButton::setGlyph(const QPixmap& two_cells) {
  // Sizes of a pixmap are in device pixels.
  const int cell_pixels = two_cells.height();
  const qreal ratio = two_cells.devicePixelRatio();
  QPixmap normal = two_cells.copy(0, 0, cell_pixels, cell_pixels);
  QPixmap disabled = two_cells.copy(cell_pixels, 0, cell_pixels, cell_pixels);
  normal.setDevicePixelRatio(ratio);
  disabled.setDevicePixelRatio(ratio);
  QIcon icon;
  icon.addPixmap(normal, QIcon::Normal);
  icon.addPixmap(disabled, QIcon::Disabled);
  setIcon(icon);
  // The icon size is in logical units: a 48-pixel cell at ratio 2 gives 24.
  setIconSize(normal.deviceIndependentSize().toSize());
}

}  // namespace stampwise::ui
