#pragma once
// A label that reports mouse movement over it and can keep its hint (tool tip) up for as long
// as the pointer rests on it.
#include <QLabel>

namespace stampwise::ui {

class HintLabel : public QLabel {
  Q_OBJECT

 public:
  explicit HintLabel(QWidget* parent = nullptr);

  void setLastingHint(bool lasting) { lasting_hint_ = lasting; }

 signals:
  void mouseMoved();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  bool lasting_hint_ = false;
};

}  // namespace stampwise::ui
