#pragma once
// A three-state check box whose state is the model's TCheckBoxState. A click steps through
// clear, set and grayed (leave unchanged) in that order.
#include <QCheckBox>

#include "model/records.h"

namespace stampwise::ui {

class TriStateCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TriStateCheckBox(const QString& caption, QWidget* parent = nullptr);

  [[nodiscard]] TCheckBoxState state() const;
  void setState(TCheckBoxState state);

 protected:
  void nextCheckState() override;
};

}  // namespace stampwise::ui
