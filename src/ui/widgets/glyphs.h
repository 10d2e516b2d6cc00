#pragma once
// The program's own pictures, drawn at run time in the size that the screen's resolution asks
// for: the copy buttons, the mode toggles, the filter indicator and the About picture.
#include <QPixmap>

class QWidget;

namespace stampwise::ui {

// The image scale 1 to 4 for a screen of p pixels per inch.
int GetResourceScale(int pixels_per_inch);
// The scale of the screen a widget is on (its physical pixels per inch).
int ResourceScaleOf(const QWidget& widget);

// Two square cells, normal and disabled look, of 16, 24, 32 or 48 pixels for scales 1 to 4.
QPixmap CopyAttributesGlyph(int scale, qreal device_pixel_ratio);
QPixmap CopyDateTimeGlyph(int scale, qreal device_pixel_ratio);
QPixmap ToggleGlyph(int scale, qreal device_pixel_ratio);
// The photo row's toggle: always two 16-pixel cells.
QPixmap PhotoToggleGlyph(qreal device_pixel_ratio);
// One square of 16, 24, 32 or 48 pixels.
QPixmap FilterIndicatorImage(int scale, qreal device_pixel_ratio);
// One square of 48, 72, 80 or 128 pixels.
QPixmap AboutPicture(int scale, qreal device_pixel_ratio);

}  // namespace stampwise::ui
