/*
 * Draws the program's pictures with QPainter instead of loading image files. A public function
 * picks a pixel size from the scale and hands a drawing function to Cells(), which calls Paint()
 * once per cell; Paint() sets up the 16-unit grid and the colours, so the drawings know neither
 * size nor state.
 */
#include "ui/widgets/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace stampwise::ui {
namespace {

// Every picture is drawn on a 16-unit grid and scaled to its size.
using Drawing = std::function<void(QPainter&, const QColor& ink, const QColor& accent)>;

constexpr std::array<int, 4> kGlyphCells = {16, 24, 32, 48};
constexpr std::array<int, 4> kAboutSizes = {48, 72, 80, 128};

// Turns a scale into an index for the size tables. Values out of range go to the nearest end: 0
// gives index 0 and 9 gives index 3.
int Clamped(int scale) { return std::clamp(scale, 1, 4) - 1; }

void Paint(QPixmap& target, int left, int size, const Drawing& drawing, bool disabled) {
  QPainter painter(&target);
  painter.setRenderHint(QPainter::Antialiasing);
  // The shift precedes the scaling, so left counts in pixels. For the second 24-pixel cell it is
  // 24; in the reverse order it would be stretched to 36.
  painter.translate(left, 0);
  painter.scale(size / 16.0, size / 16.0);
  const QColor ink = disabled ? QColor(160, 160, 160) : QColor(40, 40, 40);
  const QColor accent = disabled ? QColor(190, 190, 190) : QColor(0, 110, 200);
  drawing(painter, ink, accent);
}

QPixmap Cells(int cell, int count, qreal ratio, const Drawing& drawing) {
  QPixmap image(cell * count, cell);
  image.fill(Qt::transparent);
  // Cell 1 is the disabled look, so an image with a count of 1 has the normal look only.
  for (int i = 0; i < count; ++i) Paint(image, i * cell, cell, drawing, i == 1);
  // Set after painting: a painter opened on a pixmap with a ratio of 2 would double all
  // coordinates and draw past the cells.
  image.setDevicePixelRatio(ratio);
  return image;
}

// The two points must differ, as the direction is divided by their distance. From (0.8, 8) to (5,
// 8) the direction is (1, 0) and the normal (0, 1), so the strokes of the head run from the tip to
// (2, 10.5) and (2, 5.5).
void Arrow(QPainter& p, const QColor& colour, QPointF from, QPointF to) {
  p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(from, to);
  const QPointF direction = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
  const QPointF normal(-direction.y(), direction.x());
  p.drawLine(to, to - direction * 3 + normal * 2.5);
  p.drawLine(to, to - direction * 3 - normal * 2.5);
}

void AttributesDrawing(QPainter& p, const QColor& ink, const QColor& accent) {
  p.setPen(QPen(ink, 1.2));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(6.5, 1.5, 8, 8), 1, 1);
  p.drawRoundedRect(QRectF(6.5, 10.5, 8, 4), 1, 1);
  p.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(8.3, 5.6), QPointF(10, 7.4), QPointF(13, 3.4)}));
  Arrow(p, accent, QPointF(0.8, 8), QPointF(5, 8));
}

// Line widths and hands are fractions of the radius, so the face keeps its look at radius 5 on the
// button and 4 on the stamp. y grows downwards, hence the minus sign for the upright hand.
void ClockFace(QPainter& p, const QColor& ink, const QColor& accent, QPointF centre,
               double radius) {
  p.setPen(QPen(ink, radius * 0.24));
  p.setBrush(Qt::white);
  p.drawEllipse(centre, radius, radius);
  p.setPen(QPen(accent, radius * 0.28, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre, centre + QPointF(0, -radius * 0.64));
  p.drawLine(centre, centre + QPointF(radius * 0.5, radius * 0.3));
}

void DateTimeDrawing(QPainter& p, const QColor& ink, const QColor& accent) {
  ClockFace(p, ink, accent, QPointF(10.5, 8), 5);
  Arrow(p, accent, QPointF(0.6, 8), QPointF(4.6, 8));
}

void ToggleDrawing(QPainter& p, const QColor& ink, const QColor& accent) {
  Arrow(p, ink, QPointF(2, 5), QPointF(14, 5));
  Arrow(p, accent, QPointF(14, 11), QPointF(2, 11));
}

// The ink goes unused, but the parameter has to stay to match Drawing. The outline is derived from
// the accent and so turns grey with it.
void FilterDrawing(QPainter& p, const QColor&, const QColor& accent) {
  QPainterPath funnel;
  funnel.moveTo(1.5, 2);
  funnel.lineTo(14.5, 2);
  funnel.lineTo(9.5, 8.5);
  funnel.lineTo(9.5, 14);
  funnel.lineTo(6.5, 12.5);
  funnel.lineTo(6.5, 8.5);
  funnel.closeSubpath();
  p.setPen(QPen(accent.darker(140), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(accent);
  p.drawPath(funnel);
}

void AboutDrawing(QPainter& p, const QColor& ink, const QColor& accent) {
  // A postage stamp with perforated edges and a clock face.
  QPainterPath stamp;
  stamp.addRect(QRectF(1, 1, 14, 14));
  // Centres run from 2 to 14 in steps of 2 on all four sides, 28 notches in total. Each is centred
  // on the edge, so half of the circle bites into the stamp.
  for (int i = 0; i < 7; ++i) {
    const double at = 2 + i * 2;
    for (const QPointF centre :
         {QPointF(at, 1), QPointF(at, 15), QPointF(1, at), QPointF(15, at)}) {
      QPainterPath notch;
      notch.addEllipse(centre, 0.55, 0.55);
      stamp = stamp.subtracted(notch);
    }
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(250, 244, 225));
  p.drawPath(stamp);
  p.setPen(QPen(accent, 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(2.6, 2.6, 10.8, 10.8));
  ClockFace(p, ink, accent, QPointF(8, 8), 4);
}

}  // namespace

// Each limit belongs to the higher scale: 143 gives 1, 144 gives 2, 168 gives 3 and 288 gives 4.
int GetResourceScale(int pixels_per_inch) {
  if (pixels_per_inch < 144) return 1;
  if (pixels_per_inch < 168) return 2;
  if (pixels_per_inch < 288) return 3;
  return 4;
}

int ResourceScaleOf(const QWidget& widget) {
  const QScreen* screen = widget.screen();
  if (screen == nullptr) return 1;
  // A logical 96 at a ratio of 1.5 makes 144 and so scale 2. Rounding keeps a product just below
  // 144 from dropping to scale 1.
  return GetResourceScale(
      static_cast<int>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio())));
}

QPixmap CopyAttributesGlyph(int scale, qreal ratio) {
  return Cells(kGlyphCells[Clamped(scale)], 2, ratio, AttributesDrawing);
}

QPixmap CopyDateTimeGlyph(int scale, qreal ratio) {
  return Cells(kGlyphCells[Clamped(scale)], 2, ratio, DateTimeDrawing);
}

QPixmap ToggleGlyph(int scale, qreal ratio) {
  return Cells(kGlyphCells[Clamped(scale)], 2, ratio, ToggleDrawing);
}

QPixmap PhotoToggleGlyph(qreal ratio) { return Cells(kGlyphCells[0], 2, ratio, ToggleDrawing); }

QPixmap FilterIndicatorImage(int scale, qreal ratio) {
  return Cells(kGlyphCells[Clamped(scale)], 1, ratio, FilterDrawing);
}

QPixmap AboutPicture(int scale, qreal ratio) {
  return Cells(kAboutSizes[Clamped(scale)], 1, ratio, AboutDrawing);
}

}  // namespace stampwise::ui
