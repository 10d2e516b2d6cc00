#pragma once
// A flat button that shows a glyph: an image of two square cells side by side, the normal look
// on the left and the disabled look on the right.
#include <QToolButton>

namespace stampwise::ui {

class ImageButton : public QToolButton {
  Q_OBJECT

 public:
  explicit ImageButton(QWidget* parent = nullptr);

  void setGlyph(const QPixmap& two_cells);
};

}  // namespace stampwise::ui
