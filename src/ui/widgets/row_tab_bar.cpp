/*
 * Packs the visible tabs into rows by their size hints and derives sizes, painting and clicks from
 * that packing. Rows() is worked out afresh at each query, and TabRects() stretches its rows into
 * rectangles. An empty result from TabRects() means fewer than two rows, and paintEvent() and
 * mousePressEvent() then hand over to QTabBar. tabLayoutChange() compares the row count with the
 * last one and asks the surrounding layout for a new size when it differs.
 */
#include "ui/widgets/row_tab_bar.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <algorithm>

namespace stampwise::ui {

RowTabBar::RowTabBar(QWidget* parent) : QTabBar(parent) {
  // The rows take the place of scroll buttons and shortened captions.
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  setExpanding(false);
}

int RowTabBar::AvailableWidth() const {
  // Inside a page control the bar may span the control less the frame's corners.
  return parentWidget() ? parentWidget()->width() - 4 : width();
}

// The tallest visible tab sets the height of every row; without visible tabs it is 0.
int RowTabBar::rowHeight() const {
  int height = 0;
  for (int i = 0; i < count(); ++i) {
    if (isTabVisible(i)) height = std::max(height, tabSizeHint(i).height());
  }
  return height;
}

// Fills rows greedily in index order. With 200 pixels available and tabs of 90, 80 and 60, the
// first two take 170 and the third would reach 230, so the rows are {0, 1} and {2}.
std::vector<RowTabBar::Row> RowTabBar::Rows() const {
  const int available = AvailableWidth();
  std::vector<Row> rows;
  int used = 0;
  for (int i = 0; i < count(); ++i) {
    if (!isTabVisible(i)) continue;
    const int width = tabSizeHint(i).width();
    // A tab wider than the bar still gets a row, alone, as the check never rejects a tab. No row
    // is ever left empty.
    if (rows.empty() || used + width > available) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(i);
    used += width;
  }
  const auto current = std::find_if(rows.begin(), rows.end(), [this](const Row& row) {
    return std::find(row.begin(), row.end(), currentIndex()) != row.end();
  });
  // Moves the current tab's row to the bottom and keeps the order of the others: with the current
  // tab in the first of rows A, B, C the result is B, C, A. If the current tab is hidden, nothing
  // moves.
  if (current != rows.end()) std::rotate(current, current + 1, rows.end());
  return rows;
}

int RowTabBar::rowCount() const { return std::max<int>(1, static_cast<int>(Rows().size())); }

// The pairs come in row order, which after the rotation in Rows() need not be index order, so each
// carries its tab index.
std::vector<std::pair<int, QRect>> RowTabBar::TabRects() const {
  const std::vector<Row> rows = Rows();
  std::vector<std::pair<int, QRect>> rects;
  if (rows.size() < 2) return rects;
  const int row_height = rowHeight();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    int natural = 0;
    for (const int index : row) natural += tabSizeHint(index).width();
    // Each row fills the bar; every tab takes its share of the slack.
    int left = 0;
    int natural_before = 0;
    for (const int index : row) {
      natural_before += tabSizeHint(index).width();
      // Edges come from the running total and not from rounded widths, so tabs meet without gaps
      // and the last ends at width(). Hints of 60 and 40 in a bar of 201 give edges 120 and 201.
      // The check on natural avoids a division by zero.
      const int right = natural > 0 ? width() * natural_before / natural : width();
      rects.emplace_back(index,
                         QRect(left, static_cast<int>(r) * row_height, right - left, row_height));
      left = right;
    }
  }
  return rects;
}

QRect RowTabBar::rowTabRect(int index) const {
  for (const auto& [tab, rect] : TabRects()) {
    if (tab == index) return rect;
  }
  return {};
}

QSize RowTabBar::sizeHint() const {
  const int rows = rowCount();
  if (rows < 2) return QTabBar::sizeHint();
  return {AvailableWidth(), rows * rowHeight()};
}

QSize RowTabBar::minimumSizeHint() const {
  // Made narrower than its tabs, the bar wraps them into more rows.
  int widest = 0;
  for (int i = 0; i < count(); ++i) {
    if (isTabVisible(i)) widest = std::max(widest, tabSizeHint(i).width());
  }
  // The minimum width is that of the widest tab, while the height is that of the rows at the
  // present width.
  return {widest, sizeHint().height()};
}

void RowTabBar::paintEvent(QPaintEvent* event) {
  const auto rects = TabRects();
  if (rects.empty()) {
    QTabBar::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  const std::vector<Row> rows = Rows();
  auto option_for = [&](int index, const QRect& rect) {
    QStyleOptionTab option;
    // The base fills in the state of the tab for its own single-row layout; rectangle and caption
    // are then replaced by those of the wrapped rows.
    initStyleOption(&option, index);
    option.rect = rect;
    option.text = tabText(index);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Row& row = rows[r];
      const auto at = std::find(row.begin(), row.end(), index);
      if (at == row.end()) continue;
      option.row = static_cast<int>(r);
      const bool first = at == row.begin();
      const bool last = at + 1 == row.end();
      option.position = first && last ? QStyleOptionTab::OnlyOneTab
                        : first       ? QStyleOptionTab::Beginning
                        : last        ? QStyleOptionTab::End
                                      : QStyleOptionTab::Middle;
      // Neighbours are looked up within the row only; first and last are tested before the
      // iterator steps, so it never leaves the row.
      option.selectedPosition =
          !first && *(at - 1) == currentIndex()  ? QStyleOptionTab::PreviousIsSelected
          : !last && *(at + 1) == currentIndex() ? QStyleOptionTab::NextIsSelected
                                                 : QStyleOptionTab::NotAdjacent;
    }
    return option;
  };
  // The current tab last, so that it overlaps its neighbours as in one row.
  QRect current_rect;
  for (const auto& [index, rect] : rects) {
    if (index == currentIndex()) {
      current_rect = rect;
      continue;
    }
    painter.drawControl(QStyle::CE_TabBarTab, option_for(index, rect));
  }
  if (current_rect.isValid())
    painter.drawControl(QStyle::CE_TabBarTab, option_for(currentIndex(), current_rect));
}

void RowTabBar::mousePressEvent(QMouseEvent* event) {
  const auto rects = TabRects();
  if (rects.empty() || event->button() != Qt::LeftButton) {
    QTabBar::mousePressEvent(event);
    return;
  }
  for (const auto& [index, rect] : rects) {
    if (rect.contains(event->position().toPoint())) {
      // A click on a disabled tab selects nothing, but is still accepted below.
      if (isTabEnabled(index)) setCurrentIndex(index);
      break;
    }
  }
  event->accept();
}

void RowTabBar::tabLayoutChange() {
  QTabBar::tabLayoutChange();
  const int rows = rowCount();
  if (rows != laid_out_rows_) {
    // Stored before updateGeometry(), so a layout pass that leads back here finds no change and
    // does not ask again.
    laid_out_rows_ = rows;
    updateGeometry();
  }
  update();
}

}  // namespace stampwise::ui
