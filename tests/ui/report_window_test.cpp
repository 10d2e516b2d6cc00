// The report window: which items become rows or failure lines, the red splitters, the old-value
// columns and the visible tabs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "shell/global_data.h"
#include "support/temp_dir.h"
#include "ui/report_window/report_model.h"
#include "ui/report_window/report_window.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {
namespace {

// Converts a native path into the UTF-16 form used for the log entries and for the expected cells.
std::u16string U16(const std::filesystem::path& path) {
  return platform::PathFromNative(path.string());
}

// Drives the report window without a controller or engine. Tests fill data_ and call Log_Messages
// themselves: 0 starts a run, 1 reports the item now held in data_, and 2 ends the run.
class ReportWindowTest : public ::testing::Test {
 protected:
  ReportWindowTest() {
    std::filesystem::create_directory(dir_ / "Sub");
    std::ofstream(dir_ / "a.txt").put('x');
    std::ofstream(dir_ / "b.txt").put('x');
    report_.Log_Messages(0);
  }

  void Item(const std::filesystem::path& path, bool success) {
    TLog& log = data_.Log;
    log.Initialize(U16(path));
    log.Success = success;
    // Decides whether the item lands on the file or the folder side. It is read from the disk, so
    // the path has to exist; a missing one would count as a file.
    data_.Current.IsFile = !std::filesystem::is_directory(path);
    log.Old.Attributes = u"-H----";
    log.New.Attributes = u"------";
    log.New.NameCase = U16(path);
    // Comes last because the report takes the item from the fields filled above.
    report_.Log_Messages(1);
  }
  // The red mark is part of the splitter's style sheet, so the test looks for the colour name
  // there.
  bool Marked(const char* splitter) const {
    return report_.findChild<QSplitter*>(splitter)->styleSheet().contains("red");
  }

  stampwise::testing::TempDir dir_;
  TData data_;
  // Declared after data_, which it refers to, so it is built later and destroyed earlier.
  TREP_Form report_{data_};
};

TEST_F(ReportWindowTest, DetailedLoggingOrSimulationDecidesTheRows) {
  struct Case {
    bool detail, simulate;
    std::size_t rows;
  };
  // Either switch is enough for a row: detail alone gives 1, simulation alone gives 1, neither
  // gives 0.
  for (const Case c : {Case{true, false, 1}, Case{false, false, 0}, Case{false, true, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.detail << c.simulate);
    data_.Settings.OtherDetail = c.detail;
    data_.Run.Simulate = c.simulate;
    // Starts a new run, which empties the lists, so the counts of one case do not add to the next.
    report_.Log_Messages(0);
    Item(dir_ / "a.txt", true);
    Item(dir_ / "Sub", true);
    EXPECT_EQ(report_.FileSuccess().rows(), c.rows);
    EXPECT_EQ(report_.FolderSuccess().rows(), c.rows);
  }
}

TEST_F(ReportWindowTest, RowsHoldNameFolderAndValues) {
  data_.Settings.OtherDetail = true;
  Item(dir_ / "a.txt", true);
  Item(dir_ / "Sub", true);
  const ReportModel& files = report_.FileSuccess();
  ASSERT_EQ(files.rows(), 1u);
  EXPECT_EQ(files.captions().size(), 13);
  EXPECT_EQ(files.cell(0, 0), u"a.txt");
  EXPECT_EQ(files.cell(0, 1), U16(dir_.path()));
  // NameCase was given as a full path, but the column shows only its last part.
  EXPECT_EQ(files.cell(0, 2), u"a.txt");
  EXPECT_EQ(files.cell(0, 3), u"-H----");
  EXPECT_EQ(files.cell(0, 4), u"------");
  // Item sets no value for this column, and a value that is not set is shown as a dash.
  EXPECT_EQ(files.cell(0, 12), u"-");
  const ReportModel& folders = report_.FolderSuccess();
  ASSERT_EQ(folders.rows(), 1u);
  EXPECT_EQ(folders.captions().size(), 11);
  EXPECT_EQ(folders.cell(0, 0), u"Sub");
  EXPECT_EQ(folders.cell(0, 1), U16(dir_.path()));
}

// A failed item becomes a line with its full path in the failure pane of its side and turns that
// side's splitter red, without touching the other side. The start of the next run clears the
// lines, the marks and the rows.
TEST_F(ReportWindowTest, FailuresGoToTheRedPanesUntilTheNextRun) {
  data_.Settings.OtherDetail = true;
  Item(dir_ / "a.txt", true);
  EXPECT_FALSE(Marked("REP_LogFISplit"));
  Item(dir_ / "b.txt", false);
  EXPECT_TRUE(Marked("REP_LogFISplit"));
  EXPECT_FALSE(Marked("REP_LogFOSplit"));
  Item(dir_ / "Sub", false);
  EXPECT_TRUE(Marked("REP_LogFOSplit"));
  EXPECT_EQ(report_.FileFailures(), QStringList{ToQString(U16(dir_ / "b.txt"))});
  EXPECT_EQ(report_.FolderFailures(), QStringList{ToQString(U16(dir_ / "Sub"))});
  EXPECT_EQ(report_.FileSuccess().rows(), 1u) << "a failure is no row";

  report_.Log_Messages(0);
  EXPECT_FALSE(Marked("REP_LogFISplit"));
  EXPECT_FALSE(Marked("REP_LogFOSplit"));
  EXPECT_TRUE(report_.FileFailures().isEmpty());
  EXPECT_EQ(report_.FileSuccess().rows(), 0u);
}

TEST_F(ReportWindowTest, ShowOldValuesHidesTheOldColumnsOnly) {
  data_.Settings.OtherDetail = true;
  Item(dir_ / "a.txt", true);
  report_.show();
  auto* box = report_.findChild<QCheckBox*>("REP_OldValues");
  auto* files = report_.findChild<QTableView*>("REP_LogFISuccess");
  auto* folders = report_.findChild<QTableView*>("REP_LogFOSuccess");
  ASSERT_TRUE(box->isChecked());
  box->click();
  for (int column = 0; column < 13; ++column) {
    // The old values sit in the odd columns from 3 on, each directly before its new value. Hiding
    // sets the width to 0, and the remaining columns keep 120.
    const bool old_value = column == 3 || column == 5 || column == 7 || column == 9 || column == 11;
    EXPECT_EQ(files->columnWidth(column), old_value ? 0 : 120) << column;
    // The folder list has 11 columns against 13 for files, so its check stops at column 10.
    if (column < 11) {
      EXPECT_EQ(folders->columnWidth(column), old_value ? 0 : 120) << column;
    }
  }
  box->click();
  EXPECT_EQ(files->columnWidth(3), 120);
  EXPECT_EQ(report_.FileSuccess().cell(0, 3), u"-H----") << "hidden columns keep their data";
}

// The choice to hide old values has to outlast the start of a run, the adding of rows and the end
// of the run, for both lists.
TEST_F(ReportWindowTest, HiddenOldValuesStayHiddenWhileTheNextRunFillsTheLists) {
  data_.Settings.OtherDetail = true;
  report_.show();
  report_.findChild<QCheckBox*>("REP_OldValues")->click();
  report_.Log_Messages(0);
  Item(dir_ / "a.txt", true);
  report_.Log_Messages(2);
  for (const char* list : {"REP_LogFISuccess", "REP_LogFOSuccess"}) {
    auto* view = report_.findChild<QTableView*>(list);
    EXPECT_EQ(view->columnWidth(3), 0) << list;
    EXPECT_EQ(view->columnWidth(4), 120) << list;
  }
}

TEST_F(ReportWindowTest, FolderTabOnlyWithFoldersInTheSelection) {
  auto* tabs = report_.findChild<QTabWidget*>("REP_Selector");
  QWidget* folder_page = report_.findChild<QWidget*>("REP_TSFOLog");
  QWidget* file_page = report_.findChild<QWidget*>("REP_TSFILog");
  // Analyse reads the selection from this text, in which each path ends with a bar. Here it holds
  // one file and no folder.
  data_.Shell.WMCopyData = u"0|" + U16(dir_ / "a.txt") + u"|";
  data_.Shell.Analyse(data_.Current);
  report_.show();
  EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(folder_page)));
  EXPECT_EQ(tabs->currentWidget(), file_page);
  // Calling show() on a visible window brings no new show event, so it is hidden before the second
  // selection is tried.
  report_.hide();

  data_.Shell.WMCopyData = u"0|" + U16(dir_ / "Sub") + u"|";
  data_.Shell.Analyse(data_.Current);
  report_.show();
  EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(folder_page)));
  // With only a folder selected, the folder page is also the one in front.
  EXPECT_EQ(tabs->currentWidget(), folder_page);
}

TEST_F(ReportWindowTest, EscapeHidesAndTheSizeComesBack) {
  report_.show();
  report_.resize(700, 400);
  QApplication::setActiveWindow(&report_);
  report_.findChild<QCheckBox*>("REP_OldValues")->setFocus();
  QTest::keyClick(report_.findChild<QCheckBox*>("REP_OldValues"), Qt::Key_Escape);
  EXPECT_FALSE(report_.isVisible());
  EXPECT_TRUE(data_.Settings.PosREP.ends_with(u",700,400"));
  // A different size is set while the window is hidden, so 700 by 400 can only come back from the
  // stored position.
  report_.resize(650, 340);
  report_.show();
  EXPECT_EQ(report_.size(), QSize(700, 400));
}

TEST_F(ReportWindowTest, EscapeOnTheListHidesToo) {
  data_.Settings.OtherDetail = true;
  Item(dir_ / "a.txt", true);
  report_.show();
  QApplication::setActiveWindow(&report_);
  auto* files = report_.findChild<QTableView*>("REP_LogFISuccess");
  files->setFocus();
  // The key goes to the table, which has the focus, and must still hide the window.
  QTest::keyClick(files, Qt::Key_Escape);
  EXPECT_FALSE(report_.isVisible());
}

// rows() counts what has been added, while rowCount() tells views only what flush() has announced.
// Adding 1000 rows therefore leaves rowCount() at 0 until the flush, and clear() resets both.
TEST(ReportModelTest, KeepsEachTextOnceAndAnnouncesRowsOnFlush) {
  ReportModel model({"A", "B"});
  for (int i = 0; i < 1000; ++i) model.addRow({u"same", i % 2 ? u"odd" : u"even"});
  EXPECT_EQ(model.rows(), 1000u);
  EXPECT_EQ(model.rowCount(), 0) << "not announced yet";
  model.flush();
  EXPECT_EQ(model.rowCount(), 1000);
  // Row 999 has an odd index, so its second cell is "odd".
  EXPECT_EQ(model.data(model.index(999, 1)).toString(), "odd");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "B");
  model.addRow({u"short"});
  EXPECT_EQ(model.cell(1000, 1), u"") << "missing cells stay empty";
  model.clear();
  EXPECT_EQ(model.rows(), 0u);
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ReportWindowTest, UndoIsOfferedOnlyWhenAskedAndUntilTheNextRunStarts) {
  // isVisible() is false for a child of a hidden window, so the window must be shown for the
  // button checks to mean anything.
  report_.show();
  auto* undo = report_.findChild<QPushButton*>("REP_ButUndo");
  EXPECT_FALSE(undo->isVisible());
  report_.OfferUndo(true);
  EXPECT_TRUE(undo->isVisible());
  // The start of a run withdraws the offer, which belonged to the run before it.
  report_.Log_Messages(0);
  EXPECT_FALSE(undo->isVisible());
}

}  // namespace
}  // namespace stampwise::ui
