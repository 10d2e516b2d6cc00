// The main window: fill, change detection, title, selection labels, closing, Save buttons.
#include <QCloseEvent>
#include <QLabel>
#include <QTextEdit>

#include <QScreen>

#include "main_window_fixture.h"
#include "platform/registry.h"

namespace stampwise::ui::testing {
namespace {

// Drives a real TMN_Form through its controls and compares the outcome with the TData behind it,
// the settings store and the texts shown. A test that needs particular data sets it in root_
// first, then calls Fill, which analyses the selection and loads the controls. Clicks and edits
// after that must reach root_ and set Run.Changed, while an unfilled window must store nothing.
// Messages land in messages_ through the fixture's handler instead of opening a box.
void ExpectSameFile(const TFile& a, const TFile& b) {
  const std::tuple<double, double, const char*> values[] = {
      {a.Created.DT, b.Created.DT, "CreatedDT"},
      {a.Modified.DT, b.Modified.DT, "ModifiedDT"},
      {a.Accessed.DT, b.Accessed.DT, "AccessedDT"},
      {a.Photo.DT, b.Photo.DT, "PhotoDT"},
      {a.LimitDateMin, b.LimitDateMin, "LimitDateMin"},
      {a.LimitTimeMax, b.LimitTimeMax, "LimitTimeMax"},
      {a.RandomDateMin, b.RandomDateMin, "RandomDateMin"},
      {a.RandomTimeMax, b.RandomTimeMax, "RandomTimeMax"},
      {double(a.readonly), double(b.readonly), "readonly"},
      {double(a.Hidden), double(b.Hidden), "Hidden"},
      {double(a.index), double(b.index), "index"},
      {double(a.DateTime), double(b.DateTime), "DateTime"},
      {double(a.Created.Date), double(b.Created.Date), "CreatedDate"},
      {double(a.Photo.Time), double(b.Photo.Time), "PhotoTime"},
      {double(a.Created.List), double(b.Created.List), "CreatedList"},
      {double(a.Created.Toggle), double(b.Created.Toggle), "CreatedToggle"},
      {double(a.NameList), double(b.NameList), "NameList"},
      {double(a.OffsetDay), double(b.OffsetDay), "OffsetDay"},
      {double(a.Limit), double(b.Limit), "Limit"},
      {double(a.MaskSecond), double(b.MaskSecond), "MaskSecond"},
      {double(a.RandomStrict), double(b.RandomStrict), "RandomStrict"}};
  // EXPECT_EQ on doubles is exact, so a date that loses even its last bit on the way through a
  // picker fails here. Flags and integers go through double to share one table, which keeps 32-bit
  // values unchanged.
  for (const auto& [x, y, name] : values) EXPECT_EQ(x, y) << name;
}

TEST_F(MainWindowTest, FillThenStoreChangesNothingAndLeavesApplyOff) {
  root_->Files.Created.DT = 45356.5;
  root_->Files.OffsetDay = -4;
  root_->Files.Hidden = cbChecked;
  root_->Files.Photo.Time = true;
  root_->Files.Created.Toggle = true;
  root_->Files.Created.List = 6;
  Fill({MakeFile("a.txt"), MakeFile("b.txt")});
  // Copied after the fill, so a difference found below comes from StoreAllControls alone.
  const TFile before = root_->Files;
  window_->StoreAllControls(nullptr);
  ExpectSameFile(before, root_->Files);
  EXPECT_FALSE(root_->Run.Changed);
  EXPECT_FALSE(Find<QPushButton>("MN_ButApply").isEnabled());
  EXPECT_TRUE(window_->IsFilled());
}

TEST_F(MainWindowTest, FirstChangeStoresAndEnablesApply) {
  FillWithFileAndFolder();
  Click("FI_Hidden");
  EXPECT_TRUE(root_->Run.Changed);
  // Compared with the box's own state, not a fixed one, so the test does not depend on which of
  // the three states a click leads to.
  EXPECT_EQ(root_->Files.Hidden, Find<TriStateCheckBox>("FI_Hidden").state());
  EXPECT_TRUE(Find<QPushButton>("MN_ButApply").isEnabled());
}

TEST_F(MainWindowTest, DetailedLoggingWhileIdleWaitsForTheNextStore) {
  root_->Settings.OtherDetail = false;
  FillWithFileAndFolder();
  Click("RS_OtherDetail");
  EXPECT_FALSE(root_->Run.Changed);
  EXPECT_FALSE(root_->Settings.OtherDetail);
  // The first click left the box ticked but unstored. During a run the next two clicks untick and
  // tick it again, so the setting ends as true, and even then the click does not count as a
  // change.
  root_->Run.Processing = true;
  Click("RS_OtherDetail");
  Click("RS_OtherDetail");
  EXPECT_TRUE(root_->Settings.OtherDetail);
  EXPECT_FALSE(root_->Run.Changed);
}

TEST_F(MainWindowTest, ChangesDuringTheFillAreIgnored) {
  root_->Run.StartInit = true;
  window_->DetectControlChanges(nullptr);
  EXPECT_FALSE(root_->Run.Changed);
}

TEST_F(MainWindowTest, TitleCarriesTheSimulationSuffix) {
  FillWithFileAndFolder();
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Stampwise 9"));
  Click("MN_Simulate");
  EXPECT_TRUE(root_->Run.Simulate);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Stampwise 9 - SIMULATION"));
  Click("MN_Simulate");
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Stampwise 9"));
}

TEST_F(MainWindowTest, ProcessingDisablesOkApplyAndTheTabs) {
  FillWithFileAndFolder();
  // Makes a change first, which enables Apply; its disabled state further down is then the effect
  // of Processing and not of an unchanged window.
  Click("FI_Hidden");
  root_->Run.Processing = true;
  window_->UpdateControls(false);
  EXPECT_FALSE(Find<QPushButton>("MN_ButOK").isEnabled());
  EXPECT_FALSE(Find<QPushButton>("MN_ButApply").isEnabled());
  EXPECT_TRUE(Find<QPushButton>("MN_ButCancel").isEnabled());
  EXPECT_FALSE(Find<QPushButton>("RS_ButExport").isEnabled());
  EXPECT_TRUE(Find<QPushButton>("RS_ButDetails").isEnabled());
  // Uses the label's own hidden flag, because isVisible() would be false for any child of a window
  // that has not been shown.
  EXPECT_FALSE(Find<QLabel>("RS_Progress").isHidden());
  for (const char* name : {"FI_Hidden", "FI_CreatedDate", "FO_MaskDay", "FO_OffsetDay",
                           "GS_FileSave", "GS_ButFolderSave"}) {
    EXPECT_FALSE(Find<QWidget>(name).isEnabled()) << name;
  }
  root_->Run.Processing = false;
  Find<QTextEdit>("RS_Log").setPlainText(QStringLiteral("Processing started:"));
  window_->UpdateControls(true);
  EXPECT_TRUE(Find<QPushButton>("RS_ButExport").isEnabled());
  EXPECT_TRUE(Find<QLabel>("RS_Progress").isHidden());
  EXPECT_TRUE(Find<QWidget>("GS_FileSave").isEnabled());
}

TEST_F(MainWindowTest, SelectionLabelsShowPathOrCount) {
  // The folder has to exist first: MakeFile just opens a stream, and that does not create parent
  // folders.
  MakeFolder("a-folder-whose-long-name-alone-nearly-fills-the-label");
  const std::u16string file =
      MakeFile("a-folder-whose-long-name-alone-nearly-fills-the-label/one.txt");
  Fill({file, MakeFolder("f1"), MakeFolder("f2")});
  // The long folder name makes the path wider than the label.
  const QString shown = Find<QLabel>("FI_Selected").text();
  // The front of the path gives way to the dots and the file name stays whole. With one file
  // selected the label shows its path, with two folders it shows the count.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("/.../")) &&
              shown.endsWith(QStringLiteral("/one.txt")))
      << shown.toStdString();
  EXPECT_EQ(Find<QLabel>("FO_Selected").text(), QStringLiteral("2 folders are selected"));
}

TEST_F(MainWindowTest, LongPathIsShortenedToTheLabel) {
  std::string deep =
      "very-long-folder-name-number-one/very-long-folder-name-number-two/another-folder";
  // MakeFolder creates all three levels in one call. The file is written directly because its path
  // is already absolute and in the program's own text form.
  const std::u16string file = MakeFolder(deep.c_str()) + u"/final-name.txt";
  std::ofstream(platform::PathToNative(file)) << "x";
  Fill({file, MakeFile("second.txt")});
  EXPECT_EQ(Find<QLabel>("FI_Selected").text(), QStringLiteral("2 files are selected"));
  // A second fill of the same window must replace the count with the path of the one remaining
  // file.
  Fill({file});
  const QString shown = Find<QLabel>("FI_Selected").text();
  EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("/final-name.txt")));
  // Measured in the label's own font: the shortened text may take at most 262 pixels.
  EXPECT_LE(Find<QLabel>("FI_Selected").fontMetrics().horizontalAdvance(shown), 302 - 40);
}

TEST_F(MainWindowTest, SizeHintOnMouseMovement) {
  const auto path = dir_ / "size.bin";
  // 1536 bytes are 1.5 times 1024, hence the 1.50 KB in the hint.
  std::ofstream(path) << std::string(1536, 'x');
  Fill({platform::PathFromNative(path.string())});
  QLabel& label = Find<QLabel>("FI_Selected");
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&label, &move);
  EXPECT_EQ(label.toolTip(), QStringLiteral("1536 Bytes / 1.50 KB"));
}

TEST_F(MainWindowTest, NumericCheckWhenLeavingAnOffsetField) {
  FillWithFileAndFolder();
  QLineEdit& field = Find<QLineEdit>("FI_OffsetHour");
  // The bool tells whether leaving the field brings up the message. Empty text, fractions and a
  // number beyond 32 bits are refused; a sign and the $ form of hexadecimal pass, but the 0x form
  // does not.
  const std::pair<const char*, bool> cases[] = {
      {"12", false},         {"", true},    {"abc", true}, {"1.5", true}, {"0x10", true},
      {"99999999999", true}, {"-3", false}, {"$10", false}};
  for (const auto& [text, complains] : cases) {
    messages_.clear();
    field.setText(QString::fromLatin1(text));
    // Sent straight to the field, which therefore needs neither the focus nor a visible window.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &leave);
    EXPECT_EQ(messages_.size(), complains ? 1u : 0u) << text;
    if (complains) {
      EXPECT_EQ(messages_.front(), QStringLiteral("Please enter a numerical value"));
    }
    // The complaint leaves the typed text in place for the user to correct.
    EXPECT_EQ(field.text(), QString::fromLatin1(text));
  }
}

TEST_F(MainWindowTest, OffsetTextsStoreTheirValue) {
  FillWithFileAndFolder();
  // Storing is more lenient than the check on leaving: 0x10 is stored as 16 just like $10, and
  // text that is no number is stored as 0.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"15", 15}, {"-2", -2}, {"$10", 16}, {"0x10", 16}, {"abc", 0}};
  QLineEdit& field = Find<QLineEdit>("FO_OffsetMinute");
  for (const auto& [text, stored] : cases) {
    field.setText(QString::fromLatin1(text));
    // setText() does not emit textEdited, so the signal that typing would send is raised by hand.
    emit field.textEdited(field.text());
    EXPECT_EQ(root_->Folders.OffsetMinute, stored) << text;
  }
}

TEST_F(MainWindowTest, UnfilledWindowStoresNothing) {
  // Values the empty controls do not hold, so a store from the unfilled window would show up as a
  // changed 7 or a changed check state.
  root_->Files.OffsetDay = 7;
  root_->Files.Hidden = cbChecked;
  Click("FI_Hidden");
  Click("FO_ButAttributes");
  window_->StoreAllControls(nullptr);
  EXPECT_EQ(root_->Files.OffsetDay, 7);
  EXPECT_EQ(root_->Files.Hidden, cbChecked);
  EXPECT_FALSE(root_->Run.Changed);
  Click("GS_ButFileSave");
  window_->close();
  EXPECT_FALSE(std::filesystem::exists(registry_file_));
}

TEST_F(MainWindowTest, ClosingFilledStoresPositionAndSettings) {
  // Turns off saving for the file group alone, so after closing its key must be missing while the
  // global and folder keys exist.
  root_->Settings.FileSave = false;
  FillWithFileAndFolder();
  Click("FO_Hidden");
  window_->close();
  EXPECT_FALSE(root_->Settings.PosMN.empty());
  auto registry = platform::OpenUserRegistry();
  EXPECT_TRUE(registry->KeyExists(u"\\Software\\Stampwise\\Global Settings"));
  EXPECT_TRUE(registry->KeyExists(u"\\Software\\Stampwise\\Folder Settings"));
  EXPECT_FALSE(registry->KeyExists(u"\\Software\\Stampwise\\File Settings"));
}

TEST_F(MainWindowTest, SaveButtonsWriteTheirGroupWhateverTheExitSetting) {
  root_->Settings.FileSave = false;
  root_->Settings.FolderSave = false;
  FillWithFileAndFolder();
  // A pending control change: the Save button has to store the controls before it writes, or
  // OtherConfirm would still be true below.
  Find<QCheckBox>("GS_OtherConfirm").setChecked(false);
  Click("GS_ButFileSave");
  auto registry = platform::OpenUserRegistry();
  EXPECT_TRUE(registry->KeyExists(u"\\Software\\Stampwise\\File Settings"));
  EXPECT_FALSE(registry->KeyExists(u"\\Software\\Stampwise\\Folder Settings"));
  EXPECT_TRUE(registry->KeyExists(u"\\Software\\Stampwise\\Global Settings"));
  EXPECT_FALSE(root_->Settings.OtherConfirm);
  EXPECT_FALSE(root_->Run.Changed);
  Click("GS_ButFolderSave");
  // Opens the store anew, so the check does not depend on whether the earlier registry object
  // notices later writes.
  EXPECT_TRUE(platform::OpenUserRegistry()->KeyExists(u"\\Software\\Stampwise\\Folder Settings"));
}

TEST_F(MainWindowTest, SelectionWithoutFoldersShowsOnlyTheFileTab) {
  Fill({MakeFile("a.txt")});
  window_->ActivatePropertyTab(PropertyTab::File, true);
  EXPECT_FALSE(Pages("MN_Selector").isPageVisible(&Page("MN_TSFolder")));
  EXPECT_EQ(Pages("MN_Selector").activePage(), &Page("MN_TSFile"));
}

}  // namespace
}  // namespace stampwise::ui::testing

namespace stampwise::ui::testing {
namespace {

TEST_F(MainWindowTest, ShowRestoresTheStoredPositionInsideTheDesktop) {
  struct Case {
    // Begins with top, then left: "100,200,0,0" must put the window at x 200 and y 100. All zeros
    // or an empty text mean centred, and top and left are then ignored.
    const char16_t* stored;
    bool centred;
    int top;
    int left;
  };
  const QRect desktop = window_->screen()->virtualGeometry();
  const Case cases[] = {{u"100,200,0,0", false, 100, 200},
                        {u"0,0,0,0", true, 0, 0},
                        {u"", true, 0, 0},
                        {u"10,5000,0,0", false, 10, -1},
                        {u"5000,10,0,0", false, -1, 10}};
  for (const Case& c : cases) {
    // Gives each case a new window and root, so the place where the previous case left its window
    // has no influence.
    SetUp();
    root_->Settings.PosMN = c.stored;
    window_->show();
    if (c.centred) {
      EXPECT_EQ(window_->frameGeometry().center().x(), desktop.center().x())
          << QString::fromUtf16(c.stored).toStdString();
    } else {
      // -1: pulled back so that the whole frame is on the desktop.
      const int left = c.left < 0 ? desktop.width() - window_->frameGeometry().width() : c.left;
      // Subtracts the frame's height, title bar included. With a desktop 1080 high and a frame 480
      // high, a stored top of 5000 becomes 600.
      const int top = c.top < 0 ? desktop.height() - window_->frameGeometry().height() : c.top;
      EXPECT_EQ(window_->pos(), QPoint(left, top));
    }
  }
}

}  // namespace
}  // namespace stampwise::ui::testing
