// The processing controller: the rules of OK, Apply and Cancel, the confirmation, cancel during
// a run, the summary log of the Reporting tab and the progress labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "engine/log_text.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "support/temp_dir.h"
#include "ui/main_window/confirmation_dialog.h"
#include "ui/main_window/processing_controller.h"
#include "ui/report_window/report_window.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {
namespace {

// A stand-in for the main window: the controls the controller drives, and a record of the
// steps it asks of the window.
struct FakeMainWindow : ProcessingView {
  // Must stay the first member: the controls below are created with it as their parent while the
  // members are initialised in order. As their parent it also deletes them, so the raw pointers
  // need no cleanup.
  QWidget window;
  QPushButton* ok = Add<QPushButton>("MN_ButOK");
  QPushButton* apply = Add<QPushButton>("MN_ButApply");
  QPushButton* cancel = Add<QPushButton>("MN_ButCancel");
  QCheckBox* simulate = Add<QCheckBox>("MN_Simulate");
  QTabWidget* selector = Add<QTabWidget>("MN_Selector");
  // Needs selector, so it has to come after it. A QTabWidget makes the first page added its
  // current one, so the file tab is in front at the start.
  QWidget* file_tab = Page("MN_TSFile");
  QWidget* reporting = Page("MN_TSReporting");
  QTextEdit* log = Add<QTextEdit>("RS_Log");
  QLabel* progress = Add<QLabel>("RS_Progress");
  QLabel* current = Add<QLabel>("RS_Current");
  QPushButton* details = Add<QPushButton>("RS_ButDetails");
  QPushButton* export_button = Add<QPushButton>("RS_ButExport");
  // The order in which the controller calls the window, with "run" added by the scripted run;
  // tests compare it as a whole.
  QStringList steps;

  QWidget& Window() override { return window; }
  ProcessingControls Controls() override {
    // Filled by position, so the order here must match the members of ProcessingControls.
    return {*ok, *apply, *cancel, *simulate, *log, *progress, *current, *details, *export_button};
  }
  void StoreAllControls() override { steps << "store"; }
  // Records the request without enabling or disabling a control, so a test that clicks OK or Apply
  // again after a run has to enable the button itself.
  void UpdateControls(bool P_Enabled) override { steps << (P_Enabled ? "update" : "update busy"); }
  void SelectReportingTab() override { selector->setCurrentWidget(reporting); }

  template <typename T>
  T* Add(const char* name) {
    auto* widget = new T(&window);
    widget->setObjectName(name);
    return widget;
  }
  QWidget* Page(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    selector->addTab(page, name);
    return page;
  }
};

// One scripted item of a run: its path and whether it failed.
struct Item {
  std::u16string path;
  bool failed = false;
  // False makes the item a folder, which counts in the FO counters instead of the FI ones.
  bool file = true;
};

class ProcessingTest : public ::testing::Test {
 protected:
  ProcessingTest() {
    platform::SetClockForTesting([this] { return now_; });
    main_.window.show();
    controller_.SetRunExecutor([this](ProcessingController& c) { ScriptedRun(c); });
    // With confirmation and report off, a click on OK or Apply leads straight to the run; tests
    // that need the dialog or the report turn them on.
    data_.Settings.OtherConfirm = false;
    data_.Settings.OtherReport = false;
  }
  // The clock function captures this fixture, so it must be removed before the fixture is gone.
  ~ProcessingTest() override { platform::SetClockForTesting({}); }

  // Keeps the call order of a run: message 0 at the start, message 1 after each item once its
  // result and counter are set, and message 2 at the end with Processing already off.
  void ScriptedRun(ProcessingController& c) {
    ++runs_;
    main_.steps << "run";
    TRun& run = data_.Run;
    run.Initialze(data_.Files, data_.Folders, false);
    c.Log_Messages(0);
    for (const Item& item : items_) {
      // Lets queued clicks through before each item. A cancel made during item one is therefore
      // seen here before item two, which leaves exactly one item counted.
      c.HandlePendingEvents();
      if (run.Canceled) break;
      data_.Log.Initialize(item.path);
      data_.Log.Success = !item.failed;
      // Picks one of four counters by kind and result: {u"/data/a.txt", true, false} is a failed
      // folder and raises FOFailed. The reference matters, since a copy would leave the run's
      // totals at zero.
      auto& counter = item.file ? (item.failed ? run.FIFailed : run.FISuccess)
                                : (item.failed ? run.FOFailed : run.FOSuccess);
      ++counter;
      c.Log_Messages(1);
      // Called after the item's message, so the hook sees the labels and buttons as the user would
      // at that moment.
      if (on_item_) on_item_();
    }
    run.Processing = false;
    c.Log_Messages(2);
  }

  [[nodiscard]] QStringList LogLines() const {
    QStringList lines;
    for (QTextBlock b = main_.log->document()->begin(); b.isValid(); b = b.next())
      lines << b.text();
    return lines;
  }
  [[nodiscard]] QList<bool> BoldLines() const {
    QList<bool> bold;
    for (QTextBlock b = main_.log->document()->begin(); b.isValid(); b = b.next()) {
      // A line counts as bold if its block format or its first fragment is bold. An empty line has
      // no fragment, so the iterator is compared with end() before it is used.
      bold << (b.charFormat().fontWeight() == QFont::Bold ||
               (b.begin() != b.end() &&
                b.begin().fragment().charFormat().fontWeight() == QFont::Bold));
    }
    return bold;
  }
  // Answers the confirmation dialog as soon as it is shown.
  void AnswerConfirmation(bool ok, bool simulate) {
    // Must be queued before the button is clicked: the click does not return until the modal
    // dialog closes, and the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, &confirm_, [this, ok, simulate] {
      confirm_.findChild<QCheckBox*>("CFM_Simulate")->setChecked(simulate);
      confirm_.findChild<QPushButton*>(ok ? "CFM_ButOK" : "CFM_ButCancel")->click();
    });
  }

  // Days with the time as a fraction, so .5 is noon. It stands still unless a test moves it.
  TDateTime now_ = 44000.5;
  TData data_;
  FakeMainWindow main_;
  TREP_Form report_{data_};
  TCFM_Form confirm_{data_};
  // Declared after the four objects passed to it, so they are ready when it is built and still
  // there when it is destroyed.
  ProcessingController controller_{data_, main_, report_, confirm_};
  std::vector<Item> items_{{u"/data/a.txt"}};
  std::function<void()> on_item_;
  int runs_ = 0;
};

TEST_F(ProcessingTest, OkWithoutChangesClosesWithoutRunOrConfirmation) {
  // Confirmation is on but no answer is queued, so a dialog opened by mistake would hold up the
  // test instead of passing unseen.
  data_.Settings.OtherConfirm = true;
  main_.ok->click();
  EXPECT_EQ(runs_, 0);
  EXPECT_FALSE(main_.window.isVisible());
}

TEST_F(ProcessingTest, AMalformedDatePatternIsShownAndNothingRuns) {
  std::vector<QString> messages;
  SetInformationBoxHandlerForTesting(
      [&messages](const QString& text) { messages.push_back(text); });
  data_.Run.Changed = true;
  data_.Folders.DatePattern = u"YYYY-MM-DD mm";
  main_.ok->click();
  // The handler refers to the local messages vector, so it is removed before that goes out of
  // scope.
  SetInformationBoxHandlerForTesting({});
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral(
                          "'YYYY-MM-DD mm' is not a valid date pattern: mm needs hh")});
  // OK normally closes the window; after a refused pattern it stays open so the user can correct
  // the text.
  EXPECT_TRUE(main_.window.isVisible());
}

TEST_F(ProcessingTest, OkAfterChangesRunsAndCloses) {
  data_.Run.Changed = true;
  main_.ok->click();
  EXPECT_EQ(runs_, 1);
  EXPECT_FALSE(data_.Run.Changed);
  EXPECT_FALSE(main_.window.isVisible());
}

TEST_F(ProcessingTest, ApplyStoresTheControlsBeforeTheRunAndRefreshesTheWindowAroundIt) {
  data_.Run.Changed = true;
  main_.apply->click();
  // Storing comes first, so the run works with what the controls show. The busy refresh precedes
  // the run and the normal one follows it.
  EXPECT_EQ(main_.steps, (QStringList{"store", "update busy", "run", "update"}));

  main_.steps.clear();
  main_.apply->setEnabled(true);  // the stand-in's refresh leaves it as the run left it
  data_.Settings.OtherConfirm = true;
  AnswerConfirmation(false, false);
  main_.apply->click();
  EXPECT_EQ(main_.steps, (QStringList{"store", "update"})) << "declined: stored, no run";
}

TEST_F(ProcessingTest, TabAndWindowAfterOkAndApply) {
  struct Case {
    const char* what;
    bool ok;
    bool other_report;
    bool failure;
    bool stays_open;
    bool on_reporting;
  };
  // The report setting keeps the window open on the Reporting tab for both buttons. A failure also
  // keeps it open, but only Apply switches tabs then; after OK the user's tab stays in front.
  const Case cases[] = {
      {"ok, no report, no failure", true, false, false, false, false},
      {"ok, report", true, true, false, true, true},
      {"ok, failure keeps the tab", true, false, true, true, false},
      {"apply, no report, no failure", false, false, false, true, false},
      {"apply, failure", false, false, true, true, true},
      {"apply, report", false, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main_.window.show();
    // The main window's refresh enables them again after a run; the stand-in has none.
    main_.ok->setEnabled(true);
    main_.apply->setEnabled(true);
    // The case before may have ended on the Reporting tab, which would make a missing switch look
    // like a correct one.
    main_.selector->setCurrentWidget(main_.file_tab);
    data_.Run.Changed = true;
    data_.Settings.OtherReport = c.other_report;
    items_ = {{u"/data/a.txt", c.failure, false}};
    (c.ok ? main_.ok : main_.apply)->click();
    EXPECT_EQ(main_.window.isVisible(), c.stays_open);
    EXPECT_EQ(main_.selector->currentWidget() == main_.reporting, c.on_reporting);
  }
}

TEST_F(ProcessingTest, DecliningTheConfirmation) {
  data_.Settings.OtherConfirm = true;
  data_.Run.Changed = true;
  AnswerConfirmation(false, false);
  main_.apply->click();
  EXPECT_EQ(runs_, 0);
  EXPECT_TRUE(main_.window.isVisible()) << "declined after Apply";
  // Declining keeps the change pending, which is why the click on OK below asks again instead of
  // just closing.
  EXPECT_TRUE(data_.Run.Changed);

  AnswerConfirmation(false, false);
  main_.ok->click();
  EXPECT_EQ(runs_, 0);
  EXPECT_FALSE(main_.window.isVisible()) << "declined after OK";

  main_.window.show();
  data_.Settings.OtherReport = true;
  AnswerConfirmation(false, false);
  main_.ok->click();
  EXPECT_TRUE(main_.window.isVisible()) << "declined after OK with the report setting";
}

TEST_F(ProcessingTest, SimulationFromTheConfirmationKeepsChangesAndShowsTheReport) {
  data_.Settings.OtherConfirm = true;
  data_.Run.Changed = true;
  AnswerConfirmation(true, true);
  main_.apply->click();
  EXPECT_EQ(runs_, 1);
  EXPECT_TRUE(data_.Run.Simulate);
  EXPECT_TRUE(main_.simulate->isChecked());
  EXPECT_TRUE(data_.Run.Changed) << "the same settings can be applied for real";
  // OtherReport is off in this fixture, so it is the simulation that brings up the report window.
  EXPECT_TRUE(report_.isVisible());
}

TEST_F(ProcessingTest, ConfirmationStartsFromTheSimulationSetting) {
  data_.Settings.OtherConfirm = true;
  data_.Run.Changed = true;
  data_.Run.Simulate = true;
  bool ticked = false;
  QTimer::singleShot(0, &confirm_, [&] {
    ticked = confirm_.findChild<QCheckBox*>("CFM_Simulate")->isChecked();
    confirm_.reject();
  });
  main_.apply->click();
  EXPECT_TRUE(ticked);
}

TEST_F(ProcessingTest, ButtonsAreDisabledDuringTheRunAndCancelStopsIt) {
  items_ = {{u"/data/a"}, {u"/data/b"}, {u"/data/c"}};
  data_.Run.Changed = true;
  on_item_ = [&] {
    EXPECT_FALSE(main_.ok->isEnabled());
    EXPECT_FALSE(main_.apply->isEnabled());
    EXPECT_FALSE(main_.simulate->isEnabled());
    EXPECT_TRUE(controller_.Running());
    // Clicked from inside the run: it marks the run as canceled and leaves the window open. The
    // loop stops before /data/b, hence one success out of three items.
    main_.cancel->click();
    EXPECT_TRUE(main_.window.isVisible()) << "cancel during a run only cancels";
  };
  main_.apply->click();
  EXPECT_EQ(data_.Run.FISuccess, 1u);
  EXPECT_TRUE(LogLines().contains("Procesing summary: ( Aborted by user )"));
  EXPECT_FALSE(controller_.Running());
  main_.cancel->click();
  EXPECT_FALSE(main_.window.isVisible()) << "cancel when idle closes";
}

TEST_F(ProcessingTest, AClickPendingAsTheRunStartsStartsNoSecondRun) {
  // A double click on Apply: the second click is still queued when the run lets the window
  // handle what is pending, before the buttons are disabled.
  data_.Run.Changed = true;
  // The queued click fires as soon as the run handles pending events, while Apply's first click is
  // still being worked on. It must be dropped, so runs_ stays at 1.
  QTimer::singleShot(0, main_.apply, &QAbstractButton::click);
  main_.apply->click();
  EXPECT_EQ(runs_, 1);
}

TEST_F(ProcessingTest, ClosingDuringARunCancelsAndClosesAfterIt) {
  items_ = {{u"/data/a"}, {u"/data/b"}};
  data_.Run.Changed = true;
  // This setting would normally keep the window open after the run; the request to close has to
  // win over it.
  data_.Settings.OtherReport = true;
  on_item_ = [&] {
    main_.window.close();
    EXPECT_TRUE(main_.window.isVisible());
  };
  main_.apply->click();
  EXPECT_EQ(data_.Run.FISuccess, 1u);
  EXPECT_FALSE(main_.window.isVisible());
}

TEST_F(ProcessingTest, AnErrorInsideTheRunReturnsToIdle) {
  controller_.SetRunExecutor([this](ProcessingController& c) {
    data_.Run.Initialze(data_.Files, data_.Folders, false);
    c.Log_Messages(0);
    // Leaves the run after its start message with Processing still as the run had it, so the
    // controller has to reset the state itself. Message 2 is skipped, hence no summary in the log.
    throw std::runtime_error("impossible date");
  });
  bool error_shown = false;
  // The error box is modal: close it once it is up.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    // The timer repeats because its first ticks may come before the box exists; there is no modal
    // widget then and the tick does nothing.
    if (QWidget* box = QApplication::activeModalWidget()) {
      error_shown = true;
      box->close();
    }
  });
  closer.start(0);
  data_.Run.Changed = true;
  main_.apply->click();
  EXPECT_FALSE(controller_.Running());
  EXPECT_FALSE(data_.Run.Processing);
  EXPECT_TRUE(main_.window.isVisible());
  EXPECT_TRUE(error_shown);
  EXPECT_FALSE(LogLines().join('\n').contains("Procesing summary:"));
}

TEST_F(ProcessingTest, SummaryLogOfARunWithAnExcludedAndAFailedFile) {
  stampwise::testing::TempDir dir;
  std::filesystem::create_directory(dir / "photos");
  const std::u16string folder = platform::PathFromNative((dir / "photos").string());
  data_.Shell.WMCopyData = u"0" + std::u16string(1, u'\x01') + folder + u"|";
  // Makes the folder the analysed selection, which the summary lists under "Selected files and
  // folders".
  data_.Shell.Analyse(data_.Current);
  controller_.SetRunExecutor([&](ProcessingController& c) {
    TRun& run = data_.Run;
    run.Initialze(data_.Files, data_.Folders, false);
    c.Log_Messages(0);
    // Set by hand with no message of its own: an excluded file appears in the totals but gets no
    // line in the log. Analysed is the sum of the three, 1 excluded + 1 modified + 1 failed = 3
    // files.
    run.FIExclude = 1;
    data_.Log.Initialize(folder + u"/b.jpg");
    data_.Log.Success = false;
    run.FIFailed = 1;
    c.Log_Messages(1);
    data_.Log.Initialize(folder + u"/c.jpg");
    data_.Log.Success = true;
    run.FISuccess = 1;
    c.Log_Messages(1);
    data_.Log.Initialize(folder);
    data_.Log.Success = true;
    run.FOSuccess = 1;
    c.Log_Messages(1);
    run.Processing = false;
    c.Log_Messages(2);
  });
  data_.Run.Changed = true;
  main_.apply->click();

  // The clock does not move in this test, so the start and end lines carry the same time.
  const QString time = ToQString(SummaryDateTimeText(now_));
  const QString failed = ToQString(folder) + "/b.jpg failed";
  const QStringList expected{"Processing started: " + time,
                             "",
                             failed,
                             "",
                             "Procesing summary:",
                             "",
                             "3 file(s) analysed",
                             "1 file(s) excluded",
                             "1 file(s) modified",
                             "1 file(s) failed",
                             "",
                             "1 folder(s) analysed",
                             "0 folder(s) excluded",
                             "1 folder(s) modified",
                             "0 folder(s) failed",
                             "",
                             "Selected files and folders",
                             "",
                             ToQString(folder),
                             "",
                             "Processing ended: " + time};
  EXPECT_EQ(LogLines(), expected);
  QList<bool> bold(expected.size(), false);
  // The four headings by index: started at 0, summary at 4, selection at 16 and ended at 20. A
  // line added to the expected list shifts these numbers.
  for (int line : {0, 4, 16, 20}) bold[line] = true;
  EXPECT_EQ(BoldLines(), bold);
  EXPECT_TRUE(main_.progress->text().isEmpty());
}

TEST_F(ProcessingTest, ProgressLabelsWaitAQuarterSecond) {
  main_.progress->resize(400, 20);
  main_.current->resize(400, 20);
  QStringList seen;
  items_ = {{u"/data/a"}, {u"/data/b"}, {u"/data/c"}};
  on_item_ = [&] {
    // Read before the clock moves on, so the three items are seen at 0, 200 and 400 ms. The first
    // two find both labels still empty.
    seen << main_.progress->text() + "|" + main_.current->text();
    // The clock moves 0.2 s per item, so only the third item is more than 250 ms after the start.
    now_ += 0.2 / 86400.0;
  };
  data_.Run.Changed = true;
  main_.apply->click();
  EXPECT_EQ(seen,
            (QStringList{"|", "|", "3 files processed / 0 folders processed|/data/c processed"}));
  EXPECT_TRUE(main_.progress->text().isEmpty()) << "emptied when the run is over";
}

TEST_F(ProcessingTest, ExportDialogProposesTheReportNameAndListsEveryFileUnderAllFiles) {
  QStringList filters;
  QString selected_filter;
  QString proposed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    selected_filter = dialog->selectedNameFilter();
    // value(0) gives an empty string when nothing is selected, so a missing proposal fails the
    // comparison below instead of reading past the list. fileName() drops the folder, which
    // depends on where the test runs.
    proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
    dialog->reject();
  });
  main_.export_button->click();
  // "*.*" would hide the names without a dot on this system.
  EXPECT_EQ(filters, (QStringList{"All files (*)", "Text files (*.txt)"}));
  // The text filter is preselected although it stands second in the list.
  EXPECT_EQ(selected_filter, "Text files (*.txt)");
  EXPECT_EQ(proposed, "Report.txt") << "the proposed name with the default extension";
}

}  // namespace
}  // namespace stampwise::ui
