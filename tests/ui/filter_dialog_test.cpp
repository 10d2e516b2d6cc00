// The filter dialogs: enabling, validation messages, storing, the exception list and drops.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "platform/calendar.h"
#include "shell/global_data.h"
#include "support/temp_dir.h"
#include "ui/filter_dialogs/exception_list.h"
#include "ui/filter_dialogs/file_filter_dialog.h"
#include "ui/filter_dialogs/folder_filter_dialog.h"
#include "ui/widgets/code_combo_box.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/popup_menu.h"
#include "ui/widgets/tri_state_check_box.h"

namespace stampwise::ui {
namespace {

// The result is dereferenced without a check, so pass real calendar dates only; the same holds for
// Time() below.
TDateTime Day(int year, int month, int day) { return *EncodeDate(year, month, day); }
TDateTime Time(int hour, int minute) { return *EncodeTime(hour, minute, 0, 0); }

// Finds a child by type and object name. A wrong name throws with that name in the text, so the
// test fails with a readable reason instead of using a null pointer.
template <typename T>
T& Child(QWidget& dialog, const QString& name) {
  T* child = dialog.findChild<T*>(name);
  if (child == nullptr) throw std::runtime_error("no child " + name.toStdString());
  return *child;
}

// Opens a dialog (not modally) and collects the message boxes it shows.
class FilterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A real message box would wait for a click and hang the test. The handler keeps the text
    // instead; it captures this, so TearDown() has to remove it before the fixture is gone.
    SetInformationBoxHandlerForTesting([this](const QString& text) { messages_.push_back(text); });
  }
  void TearDown() override { SetInformationBoxHandlerForTesting({}); }

  // The controls take their starting values from data_, so a test fills in the filter before
  // calling this.
  template <typename Dialog>
  std::unique_ptr<Dialog> Open() {
    auto dialog = std::make_unique<Dialog>(data_);
    dialog->show();
    return dialog;
  }
  // Presses OK; the text of the message it showed, or "" when it closed.
  QString PressOK(QDialog& dialog, const QString& prefix) {
    // Emptied first, so a message from an earlier press cannot be taken for the answer to this
    // one.
    messages_.clear();
    Child<QPushButton>(dialog, prefix + "ButOK").click();
    // No message must mean that the dialog was accepted and closed. With a message it has to stay
    // open, so the user can correct the entry.
    if (messages_.isEmpty()) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_FALSE(dialog.isVisible());
      return {};
    }
    EXPECT_TRUE(dialog.isVisible());
    return messages_.back();
  }

  TData data_;
  QStringList messages_;
};

// The maximum of 11:59 lies before the minimum of 12:00 on the same day. OK still passes, because
// choice 51 uses one bound and the comparison is left out.
TEST_F(FilterDialogTest, DateChoiceWithoutRangeDisablesTheMaximumAndSkipsTheComparison) {
  TFileFilter& filter = data_.Files.Filter;
  filter.DT = true;
  filter.DTList = 51;  // created before
  filter.DTDateMin = Day(2020, 5, 1);
  filter.DTTimeMin = Time(12, 0);
  filter.DTDateMax = Day(2020, 5, 1);
  filter.DTTimeMax = Time(11, 59);
  auto dialog = Open<TFIF_Form>();
  EXPECT_TRUE(Child<DateTimePicker>(*dialog, "FIF_DTDateMin").isEnabled());
  EXPECT_FALSE(Child<DateTimePicker>(*dialog, "FIF_DTDateMax").isEnabled());
  EXPECT_FALSE(Child<DateTimePicker>(*dialog, "FIF_DTTimeMax").isEnabled());
  EXPECT_FALSE(Child<QLabel>(*dialog, "FIF_LDTAnd").isEnabled());
  EXPECT_EQ(PressOK(*dialog, "FIF_"), QString());
}

TEST_F(FilterDialogTest, ValidationMessagesOfTheFileDialog) {
  struct Case {
    const char* what;
    std::function<void(TFileFilter&)> setup;
    QString size_min, size_max;
    QString message;
  };
  // Sets a range that runs backwards by one minute, 12:00 to 11:59 on one day. The parameter
  // decides whether the date filter is used at all; unused, the same range has to pass.
  const auto range = [](TFileFilter& f, bool use) {
    f.DT = use;
    f.DTList = 50;
    f.DTDateMin = f.DTDateMax = Day(2020, 5, 1);
    f.DTTimeMin = Time(12, 0);
    f.DTTimeMax = Time(11, 59);
  };
  // Code 70 compares both sizes. The sizes themselves are typed into the fields later.
  const auto sizes = [](TFileFilter& f) {
    f.Size = true;
    f.SizeList = 70;
  };
  // The size texts must be numbers even while the size filter is unused, and this check wins over
  // the date check. The value 2147483648 is refused because it is one above the largest signed
  // 32-bit number.
  const std::vector<Case> cases{
      {"minimum after maximum", [&](TFileFilter& f) { range(f, true); }, "0", "0",
       "Date and time : Min value > Max value"},
      {"dates not used", [&](TFileFilter& f) { range(f, false); }, "0", "0", ""},
      {"minimum after maximum before 1899-12-30",
       [&](TFileFilter& f) {
         range(f, true);
         // Dates count days from 1899-12-30, so this day is -36402, and the time of day is still
         // added away from zero: noon is -36402.5 and 11:59 about -36402.4993. Compared as plain
         // numbers, noon would come first and the backwards range would go unnoticed.
         f.DTDateMin = f.DTDateMax = Day(1800, 5, 1);
       },
       "0", "0", "Date and time : Min value > Max value"},
      {"minimum before maximum before 1899-12-30",
       [&](TFileFilter& f) {
         range(f, true);
         f.DTDateMin = f.DTDateMax = Day(1800, 5, 1);
         // The swap gives 11:59 to 12:00, the right order, which a plain comparison of the
         // negative numbers would refuse.
         std::swap(f.DTTimeMin, f.DTTimeMax);
       },
       "0", "0", ""},
      {"equal dates pass",
       [](TFileFilter& f) {
         f.DT = true;
         f.DTDateMin = f.DTDateMax = Day(2020, 5, 1);
         f.DTTimeMin = f.DTTimeMax = Time(12, 0);
       },
       "0", "0", ""},
      {"size text not a number, size unused", [](TFileFilter&) {}, "12a", "0",
       "Please enter a numerical value"},
      {"size beyond 32 bits", [](TFileFilter&) {}, "0", "2147483648",
       "Please enter a numerical value"},
      {"number check comes before the dates", [&](TFileFilter& f) { range(f, true); }, "x", "0",
       "Please enter a numerical value"},
      {"equal sizes pass", sizes, "100", "100", ""},
      {"maximum below minimum", sizes, "100", "99", "Size : Please check min and max values"},
      {"size below without range",
       [](TFileFilter& f) {
         f.Size = true;
         // Code 71 uses a single bound, so 100 and 99 pass here although the case before refuses
         // them.
         f.SizeList = 71;
       },
       "100", "99", ""},
      {"negative size passes", sizes, "-5", "3", ""},
      {"exclude with empty list, names unused", [](TFileFilter& f) { f.NameInclude = false; }, "0",
       "0", "Exception list : Impossible to exclude all files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from the default filter, so that settings of the previous case cannot cause
    // or hide a message.
    data_.Files.Filter = TFileFilter{};
    c.setup(data_.Files.Filter);
    auto dialog = Open<TFIF_Form>();
    // Typed after opening, because texts such as "12a" cannot be stored in the filter's numeric
    // fields.
    Child<QLineEdit>(*dialog, "FIF_SizeMin").setText(c.size_min);
    Child<QLineEdit>(*dialog, "FIF_SizeMax").setText(c.size_max);
    EXPECT_EQ(PressOK(*dialog, "FIF_"), c.message);
  }
}

// Excluding with an empty exception list is refused here too, even though the name filter itself
// is not switched on.
TEST_F(FilterDialogTest, ValidationMessagesOfTheFolderDialog) {
  data_.Folders.Filter.NameInclude = false;
  auto dialog = Open<TFOF_Form>();
  EXPECT_EQ(PressOK(*dialog, "FOF_"), "Exception list : Impossible to exclude all folders");
  // The first dialog was refused and is still open. The changed filter is tested in a newly opened
  // one, which replaces it.
  data_.Folders.Filter.NameInclude = true;
  data_.Folders.Filter.DT = true;
  data_.Folders.Filter.DTList = 56;
  data_.Folders.Filter.DTDateMin = Day(2021, 1, 2);
  // One day before the minimum; the times keep their defaults, so the dates alone decide.
  data_.Folders.Filter.DTDateMax = Day(2021, 1, 1);
  dialog = Open<TFOF_Form>();
  EXPECT_EQ(PressOK(*dialog, "FOF_"), "Date and time : Min value > Max value");
}

TEST_F(FilterDialogTest, StoresEveryControlAndOnlyRealChangesMarkTheRun) {
  data_.Files.Filter.NameList = {u"/photos/2020/", u"b.txt", u"A.txt"};
  auto dialog = Open<TFIF_Form>();
  auto& list = Child<ExceptionList>(*dialog, "FIF_NameList");
  // The list sorts its entries and still shows the closing slash of the folder; the slash is cut
  // off when OK stores them, as the check below shows.
  EXPECT_EQ(list.Texts(), (QStringList{"/photos/2020/", "A.txt", "b.txt"}));
  list.AddUnique("c.txt");
  EXPECT_EQ(PressOK(*dialog, "FIF_"), QString());
  EXPECT_FALSE(data_.Run.Changed) << "editing the list alone is no change";
  EXPECT_EQ(data_.Files.Filter.NameList,
            (TStringList{u"/photos/2020", u"A.txt", u"b.txt", u"c.txt"}));

  // Opened again on the stored filter. This time controls other than the list are changed, which
  // has to mark the run.
  dialog = Open<TFIF_Form>();
  Child<QCheckBox>(*dialog, "FIF_Size").click();
  Child<QLineEdit>(*dialog, "FIF_SizeMin").setText("-1");
  Child<QCheckBox>(*dialog, "FIF_Attribute").click();
  Child<TriStateCheckBox>(*dialog, "FIF_Hidden").click();
  Child<QCheckBox>(*dialog, "FIF_Name").click();
  // Excluding is accepted here because the list still holds the four entries stored above.
  Child<QRadioButton>(*dialog, "FIF_NameExclude").click();
  EXPECT_EQ(PressOK(*dialog, "FIF_"), QString());
  EXPECT_TRUE(data_.Run.Changed);
  EXPECT_TRUE(data_.Files.Filter.Size);
  // The field is unsigned with 32 bits, so the -1 typed above wraps around to 4294967295.
  EXPECT_EQ(data_.Files.Filter.SizeMin, 0xFFFFFFFFu);
  EXPECT_FALSE(data_.Files.Filter.NameInclude);
  // Checks that the click moved the box off the grayed state, without fixing which of the other
  // two it reached.
  EXPECT_NE(data_.Files.Filter.Hidden, cbGrayed);
}

TEST_F(FilterDialogTest, CancelStoresNothing) {
  auto dialog = Open<TFOF_Form>();
  // Changes the control alone; the filter and the changed mark are written by OK, so Cancel has to
  // leave both as they were.
  Child<QCheckBox>(*dialog, "FOF_DT").click();
  Child<QPushButton>(*dialog, "FOF_ButCancel").click();
  EXPECT_FALSE(data_.Folders.Filter.DT);
  EXPECT_FALSE(data_.Run.Changed);
}

TEST_F(FilterDialogTest, CompressAndIndexNeedNtfs) {
  data_.Files.Filter.Attribute = true;
  data_.Files.Filter.Compress = cbChecked;
  auto dialog = Open<TFIF_Form>();
  EXPECT_TRUE(Child<TriStateCheckBox>(*dialog, "FIF_ReadOnly").isEnabled());
  EXPECT_FALSE(Child<TriStateCheckBox>(*dialog, "FIF_Compress").isEnabled());
  EXPECT_FALSE(Child<TriStateCheckBox>(*dialog, "FIF_Index").isEnabled());
  EXPECT_EQ(PressOK(*dialog, "FIF_"), QString());
  // The disabled box still hands back the value it was opened with. Otherwise pressing OK without
  // touching anything would wipe the stored setting.
  EXPECT_EQ(data_.Files.Filter.Compress, cbChecked);
}

TEST_F(FilterDialogTest, EnablingFollowsTheUseBoxes) {
  auto dialog = Open<TFIF_Form>();
  auto& size_max = Child<QLineEdit>(*dialog, "FIF_SizeMax");
  EXPECT_FALSE(Child<QLineEdit>(*dialog, "FIF_SizeMin").isEnabled());
  EXPECT_FALSE(Child<ExceptionList>(*dialog, "FIF_NameList").isEnabled());
  // Grouping stays available while the name filter is off, unlike the list itself.
  EXPECT_TRUE(Child<QCheckBox>(*dialog, "FIF_NameGroup").isEnabled());
  Child<QCheckBox>(*dialog, "FIF_Size").click();
  EXPECT_TRUE(Child<QLineEdit>(*dialog, "FIF_SizeMin").isEnabled());
  EXPECT_TRUE(size_max.isEnabled());
  // Code 72 uses one bound, so the maximum has to go dark; with the default code both fields were
  // enabled just above.
  Child<CodeComboBox>(*dialog, "FIF_SizeList").selectCode(72);
  Child<QLineEdit>(*dialog, "FIF_SizeMin").setText("1");  // any change applies the rules again
  EXPECT_FALSE(size_max.isEnabled());
  Child<QCheckBox>(*dialog, "FIF_Name").click();
  EXPECT_TRUE(Child<ExceptionList>(*dialog, "FIF_NameList").isEnabled());
  EXPECT_TRUE(Child<QRadioButton>(*dialog, "FIF_NameInclude").isEnabled());
}

// Walks one list through its whole menu: delete, add, rename, select all and clear all. Each step
// works on the entries the previous one left, so their order matters.
TEST_F(FilterDialogTest, ExceptionListActions) {
  data_.Files.Filter.NameList = {u"a", u"b", u"c", u"d", u"e"};
  data_.Files.Filter.name = true;
  auto dialog = Open<TFIF_Form>();
  auto& list = Child<ExceptionList>(*dialog, "FIF_NameList");
  // Brings the tab with the list to the front; an in-place editor on a hidden tab would not be
  // visible, and the search for it below would fail.
  Child<QTabWidget>(*dialog, "FIF_Selector").setCurrentIndex(1);
  const auto action = [&](const char* name) {
    return dialog->findChild<QAction*>(QString("FIF_Menu") + name);
  };
  EXPECT_EQ(action("Add")->text(), "&Add");
  EXPECT_EQ(action("ClearAll")->text(), "C&lear all");
  EXPECT_EQ(action("SelectAll")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));

  // The enabled states are worked out when the menu is prepared, so this call is repeated after
  // each change of selection or content before they are checked.
  list.Menu().prepareFor(&list);
  EXPECT_TRUE(action("Add")->isEnabled());
  EXPECT_FALSE(action("Rename")->isEnabled());
  EXPECT_FALSE(action("Delete")->isEnabled());
  EXPECT_TRUE(action("ClearAll")->isEnabled());

  // Selects a, c and e. Rename needs a single entry and stays off, while Delete takes several and
  // leaves b and d.
  for (int row : {0, 2, 4}) list.topLevelItem(row)->setSelected(true);
  list.Menu().prepareFor(&list);
  EXPECT_FALSE(action("Rename")->isEnabled());
  EXPECT_TRUE(action("Delete")->isEnabled());
  action("Delete")->trigger();
  EXPECT_EQ(list.Texts(), (QStringList{"b", "d"}));

  action("Add")->trigger();
  // The second Add must not make a duplicate: an entry named "New item..." is already there.
  action("Add")->trigger();
  EXPECT_EQ(list.Texts().count("New item..."), 1);
  const auto commit_editor = [&](const QString& text) {
    QLineEdit* editor = nullptr;
    // A closed editor can linger as a hidden child until Qt deletes it, so the visible one is
    // taken.
    for (QLineEdit* open : list.viewport()->findChildren<QLineEdit*>()) {
      if (open->isVisible()) editor = open;
    }
    // A failed ASSERT leaves this lambda alone; the test itself goes on.
    ASSERT_NE(editor, nullptr) << "edited in place";
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits on its next turn
  };
  // Confirms the suggested name unchanged, which closes the editor before the next entry is
  // edited.
  commit_editor("New item...");

  list.clearSelection();
  // Row 0 is "b" at this point, as the list is sorted.
  list.topLevelItem(0)->setSelected(true);
  list.Menu().prepareFor(&list);
  ASSERT_TRUE(action("Rename")->isEnabled());
  action("Rename")->trigger();
  commit_editor("renamed");
  // The renamed entry moves to its sorted place at the end. Case is ignored in the order: by
  // character codes the capital N would come before d.
  EXPECT_EQ(list.Texts(), (QStringList{"d", "New item...", "renamed"}));

  action("SelectAll")->trigger();
  EXPECT_EQ(list.selectedItems().size(), 3);
  // Clears without needing a selection. On the empty list, Select all and Clear all then have
  // nothing to act on and go off, while Add stays.
  action("ClearAll")->trigger();
  list.Menu().prepareFor(&list);
  EXPECT_FALSE(action("SelectAll")->isEnabled());
  EXPECT_FALSE(action("ClearAll")->isEnabled());
  EXPECT_TRUE(action("Add")->isEnabled());
}

TEST_F(FilterDialogTest, ShortcutsActOnTheFocusedList) {
  data_.Files.Filter.name = true;
  data_.Files.Filter.NameList = {u"a", u"b", u"c"};
  auto dialog = Open<TFIF_Form>();
  Child<QTabWidget>(*dialog, "FIF_Selector").setCurrentIndex(1);
  auto& list = Child<ExceptionList>(*dialog, "FIF_NameList");
  // Qt matches shortcuts against the active window and its focused widget, so both are set by hand
  // before keys are sent.
  QApplication::setActiveWindow(dialog.get());
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(list.selectedItems().size(), 3);
  // Acts on the whole selection made by Ctrl+A, so all three entries go at once.
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(list.topLevelItemCount(), 0);
  QTest::keyClick(&list, Qt::Key_Insert);
  EXPECT_EQ(list.Texts(), QStringList{"New item..."});
}

TEST_F(FilterDialogTest, FolderDialogCaptionsCarryNoMarks) {
  auto dialog = Open<TFOF_Form>();
  // The file dialog writes the same item as "C&lear all", with a mark for its access key; the
  // folder dialog has plain text.
  EXPECT_EQ(dialog->findChild<QAction*>("FOF_MenuClearAll")->text(), "Clear all");
  EXPECT_EQ(Child<QRadioButton>(*dialog, "FOF_NameExclude").text(), "Exclude all folders, except");
  EXPECT_EQ(dialog->windowTitle(), "Configure Folder Filter");
}

TEST_F(FilterDialogTest, ClosingKeepsThePositionWhicheverButtonClosed) {
  for (const char* button : {"FOF_ButOK", "FOF_ButCancel"}) {
    // Emptied for each button, so the second round cannot pass on the position saved by the first.
    data_.Settings.PosFOF.clear();
    auto dialog = Open<TFOF_Form>();
    dialog->move(40, 30);
    Child<QPushButton>(*dialog, button).click();
    // The top comes first in the stored text: move(40, 30) sets left 40 and top 30, which is saved
    // as "30,40".
    EXPECT_EQ(data_.Settings.PosFOF, u"30,40,0,0") << button;
  }
}

TEST_F(FilterDialogTest, SavedPositionIsPulledBackOntoTheDesktop) {
  struct Case {
    const char* what;
    std::u16string stored;
    bool right_edge_on_desktop_edge, bottom_edge_on_desktop_edge;
  };
  // Stored as top, then left, so the first case has left 100000 and the second has top 100000. The
  // two flags name the edge that should end up flush with the desktop.
  const Case cases[] = {
      {"left beyond the width", u"30,100000,0,0", true, false},
      {"top beyond the height", u"100000,40,0,0", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data_.Settings.PosFIF = c.stored;
    auto dialog = Open<TFIF_Form>();
    const QRect desktop = dialog->screen()->virtualGeometry();
    EXPECT_EQ(dialog->x() + dialog->width() == desktop.width(), c.right_edge_on_desktop_edge)
        << dialog->x();
    EXPECT_EQ(dialog->y() + dialog->height() == desktop.height(), c.bottom_edge_on_desktop_edge)
        << dialog->y();
    // The coordinate that was in range must stay as stored: top 30 in the first case, left 40 in
    // the second.
    EXPECT_EQ(c.right_edge_on_desktop_edge ? dialog->y() : dialog->x(),
              c.right_edge_on_desktop_edge ? 30 : 40);
  }
}

TEST_F(FilterDialogTest, TheExceptionColumnOffersNoSorting) {
  auto dialog = Open<TFIF_Form>();
  auto& list = Child<ExceptionList>(*dialog, "FIF_NameList");
  EXPECT_EQ(list.headerItem()->text(0), "Exception");
  EXPECT_EQ(list.columnWidth(0), 340);
  EXPECT_FALSE(list.header()->sectionsClickable());
  EXPECT_FALSE(list.header()->isSortIndicatorShown())
      << "clicks are ignored, so no arrow may invite one";
}

TEST(DropEntryTest, FileAndFolderDialogEntries) {
  struct Case {
    std::u16string path;
    bool is_folder;
    std::u16string file_entry, grouped_entry, folder_entry;
  };
  // Grouping replaces a file's name by a star and its last extension, so archive.tar.gz becomes
  // *.gz and README, having none, becomes a bare star. A folder gives *.* ungrouped and * grouped.
  // In the folder dialog a file stands for the folder it lies in.
  const std::vector<Case> cases{
      {u"/photos/img1.jpg", false, u"/photos/img1.jpg", u"/photos/*.jpg", u"/photos"},
      {u"/photos/2020", true, u"/photos/2020/*.*", u"/photos/2020/*", u"/photos/2020"},
      {u"/photos/README", false, u"/photos/README", u"/photos/*", u"/photos"},
      {u"/photos/archive.tar.gz", false, u"/photos/archive.tar.gz", u"/photos/*.gz", u"/photos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(FileDropEntry(c.path, c.is_folder, false), c.file_entry);
    EXPECT_EQ(FileDropEntry(c.path, c.is_folder, true), c.grouped_entry);
    EXPECT_EQ(FolderDropEntry(c.path, c.is_folder), c.folder_entry);
  }
}

// Imitates a drag from a file manager: an enter event, then the drop at the same spot. The widget
// must be an ExceptionList, as the cast is not checked.
void Drop(QWidget& list, const QList<QUrl>& urls) {
  QMimeData mime;
  mime.setUrls(urls);
  // Qt's scrolling views get their drag events through the viewport, so that is where they are
  // sent. sendEvent() returns after handling, so the local mime data lives long enough.
  QWidget* viewport = static_cast<ExceptionList&>(list).viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &drop);
}

TEST_F(FilterDialogTest, DroppedFilesAreAddedOnceRegardlessOfCase) {
  stampwise::testing::TempDir dir;
  std::filesystem::create_directory(dir / "Photos");
  std::ofstream(dir / "Photos" / "img1.jpg").put('x');
  const QString photos = QString::fromStdString((dir / "Photos").string());
  // The lists are enabled only while the name filter is used.
  data_.Files.Filter.name = data_.Folders.Filter.name = true;
  auto dialog = Open<TFIF_Form>();
  auto& list = Child<ExceptionList>(*dialog, "FIF_NameList");
  const QUrl file = QUrl::fromLocalFile(photos + "/img1.jpg");
  // The same file arrives twice within one drop and then again in capitals from a second drop;
  // together they must leave one entry.
  Drop(list, {file, file});
  Drop(list, {QUrl::fromLocalFile(photos.toUpper() + "/IMG1.JPG")});
  // The folder exists on disk and is therefore entered as a pattern for its contents, which sorts
  // before the file because * precedes letters.
  Drop(list, {QUrl::fromLocalFile(photos)});
  EXPECT_EQ(list.Texts(), (QStringList{photos + "/*.*", photos + "/img1.jpg"}));

  auto folders = Open<TFOF_Form>();
  auto& folder_list = Child<ExceptionList>(*folders, "FOF_NameList");
  // The file stands for its parent folder, which is also the second item dropped, so one entry
  // remains.
  Drop(folder_list, {file, QUrl::fromLocalFile(photos)});
  EXPECT_EQ(folder_list.Texts(), QStringList{photos});
}

TEST_F(FilterDialogTest, GroupingAppliesToDrops) {
  stampwise::testing::TempDir dir;
  // The capital extension is deliberate: the grouped entry has to keep it as *.JPG.
  std::ofstream(dir / "a.JPG").put('x');
  const QString folder = QString::fromStdString(dir.path().string());
  data_.Files.Filter.name = true;
  auto dialog = Open<TFIF_Form>();
  // Switched on before the drop, since the grouping is applied to an entry as it is added.
  Child<QCheckBox>(*dialog, "FIF_NameGroup").click();
  Drop(Child<ExceptionList>(*dialog, "FIF_NameList"), {QUrl::fromLocalFile(folder + "/a.JPG")});
  EXPECT_EQ(Child<ExceptionList>(*dialog, "FIF_NameList").Texts(), QStringList{folder + "/*.JPG"});
}

}  // namespace
}  // namespace stampwise::ui
