#pragma once
// A tab bar that lays its tabs out in several rows when they do not fit in one (long translated
// captions), the way the system's page controls wrap. The rows are stretched to the full width
// and the row of the current tab sits next to the pages. In one row it is a plain QTabBar.
#include <QTabBar>
#include <utility>
#include <vector>

namespace stampwise::ui {

class RowTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit RowTabBar(QWidget* parent = nullptr);

  [[nodiscard]] int rowCount() const;
  // The height of one row of tabs.
  [[nodiscard]] int rowHeight() const;
  // Where a visible tab is drawn while the tabs take several rows; empty otherwise.
  [[nodiscard]] QRect rowTabRect(int index) const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void tabLayoutChange() override;

 private:
  using Row = std::vector<int>;
  // Visible tabs by row, top to bottom.
  [[nodiscard]] std::vector<Row> Rows() const;
  [[nodiscard]] int AvailableWidth() const;
  [[nodiscard]] std::vector<std::pair<int, QRect>> TabRects() const;

  int laid_out_rows_ = 1;
};

}  // namespace stampwise::ui
