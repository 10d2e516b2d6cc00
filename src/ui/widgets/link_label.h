#pragma once
// A label that acts as a link: blue text, the hand-point cursor, a click signal.
#include <QLabel>

namespace stampwise::ui {

class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(const QString& caption, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace stampwise::ui
