// The date and time menu of the row pickers.
#include <QAction>

#include "main_window_fixture.h"
#include "platform/clock.h"
#include "ui/widgets/popup_menu.h"

namespace stampwise::ui::testing {
namespace {

// 2030-07-08 09:10:11
constexpr TDateTime kNow = 47672.382071759259;

class DateTimeMenuTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The menu's "now" comes from this clock, which makes the expected fields fixed: 2030-07-08
    // and 09:10:11.
    platform::SetClockForTesting([] { return kNow; });
  }
  void TearDown() override {
    // An empty function removes the fixed clock, so later tests do not inherit it.
    platform::SetClockForTesting({});
    MainWindowTest::TearDown();
  }

  // One menu serves all pickers, so prepareFor() has to run first to set the items' visibility for
  // this one. Names come back in menu order, and comparing them checks the order too.
  std::vector<QString> VisibleItems(const char* picker) {
    PopupMenu& menu = window_->DateTimeMenu();
    menu.prepareFor(&Picker(picker));
    std::vector<QString> names;
    for (QAction* item : menu.actions()) {
      if (item->isVisible()) names.push_back(item->objectName());
    }
    return names;
  }
  // prepareFor() ties the menu to the picker; without it the action would work on whichever picker
  // was prepared last.
  void Choose(const char* picker, const char* item) {
    PopupMenu& menu = window_->DateTimeMenu();
    menu.prepareFor(&Picker(picker));
    menu.findChild<QAction*>(QString::fromLatin1(item))->trigger();
  }
  CalendarTime Shown(const char* picker) { return DecodeDateTime(Picker(picker).value()); }
};

// Starts with the six items expected for each picker tested here, then appends the paste items
// that depend on the row.
std::vector<QString> Names(std::initializer_list<const char*> names) {
  std::vector<QString> result{QStringLiteral("DT_MenuBoth"),    QStringLiteral("DT_MenuDate"),
                              QStringLiteral("DT_MenuTime"),    QStringLiteral("DT_MenuAllBoth"),
                              QStringLiteral("DT_MenuAllDate"), QStringLiteral("DT_MenuAllTime")};
  for (const char* name : names) result.push_back(QString::fromLatin1(name));
  return result;
}

TEST_F(DateTimeMenuTest, PasteItemsFollowTheOtherRowsModes) {
  FillWithFileAndFolder();
  EXPECT_EQ(VisibleItems("FI_ModifiedTime"),
            Names({"DT_MenuAsCreated", "DT_MenuAsAccessed", "DT_MenuAsPhoto"}));
  // Clicking the toggle takes the Accessed row of the files out of the paste sources. The folder
  // row checked last still offers Accessed, as its own toggle was not clicked, and it offers no
  // photo item.
  Click("FI_AccessedToggle");
  EXPECT_EQ(VisibleItems("FI_ModifiedTime"), Names({"DT_MenuAsCreated", "DT_MenuAsPhoto"}));
  EXPECT_EQ(VisibleItems("FI_PhotoDate"), Names({"DT_MenuAsCreated", "DT_MenuAsModified"}));
  EXPECT_EQ(VisibleItems("FO_CreatedDate"), Names({"DT_MenuAsModified", "DT_MenuAsAccessed"}));
}

TEST_F(DateTimeMenuTest, DateNowSetsTheDateAndTicksItsBox) {
  // Cleared before the window is filled, so that a ticked box at the end is the work of the menu.
  root_->Files.Created.Date = false;
  FillWithFileAndFolder();
  const CalendarTime time_before = Shown("FI_CreatedTime");
  // Opened on the time picker, yet the date item changes the row's date picker and leaves the time
  // alone.
  Choose("FI_CreatedTime", "DT_MenuDate");
  EXPECT_TRUE(Picker("FI_CreatedDate").isChecked());
  EXPECT_EQ(Shown("FI_CreatedDate").year, 2030);
  EXPECT_EQ(Shown("FI_CreatedTime"), time_before);
  EXPECT_TRUE(root_->Files.Created.Date);
  EXPECT_TRUE(root_->Run.Changed);
  // The stored value joins both pickers: the date from the fixed clock, the time of day from
  // before.
  EXPECT_EQ(
      DecodeDateTime(root_->Files.Created.DT),
      (CalendarTime{2030, 7, 8, time_before.hour, time_before.minute, time_before.second, 0}));
}

TEST_F(DateTimeMenuTest, AllTimeNowSkipsAdvancedRows) {
  FillWithFileAndFolder();
  // Switches the Created row to its advanced mode, which the "all" items pass over.
  Click("FI_CreatedToggle");
  Choose("FI_PhotoTime", "DT_MenuAllTime");
  EXPECT_NE(Shown("FI_CreatedTime").hour, 9);
  for (const char* picker : {"FI_ModifiedTime", "FI_AccessedTime", "FI_PhotoTime"}) {
    EXPECT_EQ(Shown(picker).hour, 9) << picker;
    EXPECT_EQ(Shown(picker).second, 11) << picker;
  }
  // Just the time of day was replaced, so the year is still 2024. The folder row keeps hour 13:
  // "all" stops at the rows of the files.
  EXPECT_EQ(Shown("FI_ModifiedDate").year, 2024);
  EXPECT_EQ(Shown("FO_ModifiedTime").hour, 13);
}

TEST_F(DateTimeMenuTest, PasteTakesBothPickersOfTheNamedRow) {
  FillWithFileAndFolder();
  Edit("FI_CreatedDate", QDateTime(QDate(2012, 12, 21), QTime(0, 0), Qt::UTC));
  // The date 2000-01-01 in the time picker must not count: the row's value is 2012-12-21 from the
  // one picker and 23:59:58 from the other.
  Edit("FI_CreatedTime", QDateTime(QDate(2000, 1, 1), QTime(23, 59, 58), Qt::UTC));
  // Cleared after the two edits, so that the paste starts from an unchanged run.
  root_->Run.Changed = false;
  Choose("FI_AccessedDate", "DT_MenuAsCreated");
  // Compared in whole milliseconds, because a day count with a fraction can differ in its last
  // bits.
  EXPECT_EQ(ToMilliseconds(root_->Files.Accessed.DT), ToMilliseconds(root_->Files.Created.DT));
  EXPECT_EQ(DecodeDateTime(root_->Files.Accessed.DT), (CalendarTime{2012, 12, 21, 23, 59, 58, 0}));
  EXPECT_TRUE(Find<QPushButton>("MN_ButApply").isEnabled());
}

}  // namespace
}  // namespace stampwise::ui::testing
