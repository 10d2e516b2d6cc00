// The toolkit layer: what the windows rely on beyond plain Qt.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include "ui/widgets/code_combo_box.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/tri_state_check_box.h"

namespace stampwise::ui {
namespace {

// The order matters: a plain tristate QCheckBox goes from clear to partially checked first, while
// this one goes to set first and reaches grayed on the second click.
TEST(TriStateCheckBox, ClicksStepThroughClearSetGrayed) {
  TriStateCheckBox box(QStringLiteral("Hidden"));
  box.setState(cbUnchecked);
  const TCheckBoxState expected[] = {cbChecked, cbGrayed, cbUnchecked};
  for (const TCheckBoxState state : expected) {
    box.click();
    EXPECT_EQ(box.state(), state);
  }
}

// selectCode returns the code that is selected in the end, not the one asked for. Code 7 is the
// third entry, so its index is 2. An unknown code falls back to the entry with code 0, and once
// that entry is removed there is nothing to fall back to and the result is -1.
TEST(CodeComboBox, SelectsByCodeAndFallsBackToNoChanges) {
  CodeComboBox list;
  list.setEntries({{0, u"No changes"}, {31, u"lower"}, {7, u"upper"}});
  EXPECT_EQ(list.selectCode(7), 7);
  EXPECT_EQ(list.currentIndex(), 2);
  EXPECT_EQ(list.selectCode(99), 0);
  list.removeCode(0);
  EXPECT_EQ(list.selectCode(99), -1);
  EXPECT_EQ(list.codes(), (std::vector<std::int32_t>{31, 7}));
}

TEST(CodeComboBox, OnlyTheUserRaisesChanged) {
  CodeComboBox list;
  QSignalSpy changed(&list, &CodeComboBox::changed);
  list.setEntries({{0, u"No changes"}, {15, u"offset"}});
  list.selectCode(15);
  EXPECT_EQ(changed.count(), 0);
  // QComboBox emits activated only for a choice made by the user, so emitting it by hand plays
  // that part. Filling the list and selecting by code must stay silent, or loading values would
  // look like edits.
  emit list.activated(1);
  EXPECT_EQ(changed.count(), 1);
}

// A date edit keeps the stored time down to its 250 milliseconds. A time edit keeps the stored
// date but sets the milliseconds to 0, as its field gives whole seconds.
TEST(DateTimePicker, EditsOnlyItsOwnPartAndTicksItsBox) {
  const TDateTime value = *EncodeDateTime({2024, 3, 5, 13, 45, 30, 250});
  struct Case {
    DateTimePicker::Kind kind;
    QDateTime shown;
    CalendarTime stored;
  };
  const Case cases[] = {
      {DateTimePicker::Kind::Date,
       QDateTime(QDate(1999, 12, 31), QTime(1, 2, 3), Qt::UTC),
       {1999, 12, 31, 13, 45, 30, 250}},
      {DateTimePicker::Kind::Time,
       QDateTime(QDate(1999, 12, 31), QTime(1, 2, 3), Qt::UTC),
       {2024, 3, 5, 1, 2, 3, 0}},
  };
  for (const Case& c : cases) {
    DateTimePicker picker(c.kind, true);
    picker.setValue(value);
    // Unticked after the value is set, so the tick found below can come only from the edit.
    picker.setChecked(false);
    // Attached after the set-up, so only the edit is counted.
    QSignalSpy changed(&picker, &DateTimePicker::changed);
    auto* edit = picker.findChild<QDateTimeEdit*>();
    if (c.kind == DateTimePicker::Kind::Date) {
      edit->setDate(c.shown.date());
    } else {
      edit->setTime(c.shown.time());
    }
    EXPECT_EQ(DecodeDateTime(picker.value()), c.stored);
    EXPECT_TRUE(picker.isChecked());
    EXPECT_EQ(changed.count(), 1);
  }
}

TEST(DateTimePicker, KeepsWallClockTimesOfAnyDate) {
  // A time inside a daylight-saving gap and dates at the ends of the range survive unchanged.
  const CalendarTime values[] = {
      {2024, 3, 31, 2, 30, 0, 0}, {1601, 1, 1, 0, 0, 0, 0}, {9999, 12, 31, 23, 59, 0, 0}};
  for (const CalendarTime& time : values) {
    // With false as the second argument the picker reports itself checked without having been
    // ticked.
    DateTimePicker picker(DateTimePicker::Kind::Time, false);
    picker.setValue(*EncodeDateTime(time));
    EXPECT_EQ(DecodeDateTime(picker.value()), time);
    EXPECT_TRUE(picker.isChecked());
  }
}

// Hiding a page must not take it out of the index order; otherwise showing it again could put it
// behind the second page.
TEST(PageControl, HiddenPagesKeepTheirPlace) {
  PageControl pages;
  QWidget* first = pages.addNamedPage(QStringLiteral("P1"), QStringLiteral("One"));
  QWidget* second = pages.addNamedPage(QStringLiteral("P2"), QStringLiteral("Two"));
  pages.setPageVisible(first, false);
  EXPECT_FALSE(pages.isPageVisible(first));
  pages.setPageVisible(first, true);
  EXPECT_EQ(pages.indexOf(first), 0);
  EXPECT_EQ(pages.indexOf(second), 1);
  EXPECT_EQ(pages.widget(0)->objectName(), QStringLiteral("P1"));
}

// Three tabs whose captions each take a share of a bar 400 pixels wide.
void AddSharedTabs(PageControl& pages, double share) {
  pages.resize(400, 300);
  // The caption is measured in the bar's own font and rounded down, so the tests do not depend on
  // the font: a share of 0.2 gives as many letters as fit in 80 pixels.
  const int letters = static_cast<int>(400 * share) /
                      pages.tabBar()->fontMetrics().horizontalAdvance(QLatin1Char('W'));
  const QString caption(letters, QLatin1Char('W'));
  for (const char* name : {"P1", "P2", "P3"})
    pages.addNamedPage(QString::fromLatin1(name), caption);
}

TEST(PageControl, TabsThatDoNotFitWrapIntoRows) {
  struct Case {
    double share;
    bool hide_first;
    int rows;
  };
  // At 0.2 all three tabs fit in one row. At 0.4 two fit and the third wraps, unless the first is
  // hidden and takes no room. At 0.6 no two fit together, so each has its own row.
  const Case cases[] = {{0.2, false, 1}, {0.4, false, 2}, {0.4, true, 1}, {0.6, false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.share);
    PageControl pages;
    AddSharedTabs(pages, 0.2);
    // The height of one row is measured on a control known not to wrap, as it varies with font and
    // style.
    const int one_row = pages.tabBar()->sizeHint().height();
    PageControl wrapped;
    AddSharedTabs(wrapped, c.share);
    wrapped.setTabVisible(0, !c.hide_first);
    EXPECT_EQ(wrapped.tabRowCount(), c.rows);
    EXPECT_EQ(wrapped.tabBar()->sizeHint().height(), c.rows * one_row);
  }
}

TEST(PageControl, PagesMoveBelowTheRowsWhenACaptionGrowsWhileShown) {
  PageControl pages;
  AddSharedTabs(pages, 0.2);
  pages.show();
  const auto page_top = [&pages] { return pages.currentWidget()->mapTo(&pages, QPoint(0, 0)).y(); };
  const int one_row_top = page_top();
  // Three times the text makes this caption about 0.6 of the bar; with two of 0.2 beside it, no
  // room is left for the tabs' margins and the third wraps.
  pages.setTabText(2, pages.tabText(2).repeated(3));
  // Lets the pending layout events run; before that the page may still be at its old place.
  QCoreApplication::processEvents();
  ASSERT_EQ(pages.tabRowCount(), 2);
  EXPECT_GE(page_top(), pages.tabBar()->geometry().bottom());
  EXPECT_GT(page_top(), one_row_top);
}

TEST(PageControl, RowOfTheCurrentTabSitsNextToThePagesAndTakesClicks) {
  PageControl pages;
  AddSharedTabs(pages, 0.4);
  pages.show();
  ASSERT_EQ(pages.tabRowCount(), 2);
  // The first row holds the current tab, so it is drawn at the bottom.
  EXPECT_GT(pages.rowTabRect(0).top(), pages.rowTabRect(2).top());
  EXPECT_EQ(pages.rowTabRect(0).top(), pages.rowTabRect(1).top());
  // The point comes from rowTabRect, so the click also proves that the drawn place and the place
  // that takes the mouse agree. Tab 2 is alone in the second row, and that row must then move to
  // the bottom.
  QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.rowTabRect(2).center());
  EXPECT_EQ(pages.currentIndex(), 2);
  EXPECT_GT(pages.rowTabRect(2).top(), pages.rowTabRect(0).top());
  // Each row fills the bar.
  EXPECT_EQ(pages.rowTabRect(2).right(), pages.tabBar()->width() - 1);
  // QRect::right() is left + width - 1, so the last pixel of the bar is width() - 1.
  EXPECT_EQ(pages.rowTabRect(1).right(), pages.tabBar()->width() - 1);
}

// The picture holds two square cells: the left one, red, becomes the normal icon and the right
// one, gray, the disabled icon. The icon size follows from one cell, not from the full width of
// 32.
TEST(ImageButton, GlyphCellsBecomeNormalAndDisabledLooks) {
  QPixmap cells(32, 16);
  cells.fill(Qt::red);
  {
    // The painter sits in its own block so that it has finished with the pixmap before the button
    // reads it.
    QPainter painter(&cells);
    painter.fillRect(16, 0, 16, 16, Qt::gray);
  }
  ImageButton button;
  button.setGlyph(cells);
  EXPECT_EQ(button.iconSize(), QSize(16, 16));
  EXPECT_EQ(button.icon().pixmap(16, 16, QIcon::Normal).toImage().pixelColor(8, 8),
            QColor(Qt::red));
  EXPECT_EQ(button.icon().pixmap(16, 16, QIcon::Disabled).toImage().pixelColor(8, 8),
            QColor(Qt::gray));
}

}  // namespace
}  // namespace stampwise::ui
