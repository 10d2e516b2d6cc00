// The processing controller on the real main window, running the real engine over temp files;
// the undo of a run that the report window offers.
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "main_window_fixture.h"
#include "support/state_folder.h"
#include "ui/main_window/confirmation_dialog.h"
#include "ui/main_window/processing_controller.h"
#include "ui/report_window/report_model.h"
#include "ui/report_window/report_window.h"

namespace stampwise::ui {
namespace {

// Fixture that puts the report window, the confirmation dialog and the controller on top of the
// base fixture's main window, then selects one file, a.txt. Tests work the controls by object name
// and read the outcome from root_, from the report window and from the file on disk.
class ProcessingWindowTest : public testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    root_->Settings.OtherConfirm = false;
    root_->Settings.OtherReport = false;
    report_ = std::make_unique<TREP_Form>(*root_);
    confirm_ = std::make_unique<TCFM_Form>(*root_, window_.get());
    controller_ = std::make_unique<ProcessingController>(*root_, *window_, *report_, *confirm_);
    Fill({MakeFile("a.txt")});
    window_->show();
  }
  void TearDown() override {
    // Released in reverse order of creation: the controller was built from the window, the report
    // and the dialog, and the dialog was given the window's pointer, so all three go before the
    // base TearDown.
    controller_.reset();
    confirm_.reset();
    report_.reset();
    MainWindowTest::TearDown();
  }

  QPushButton& UndoButton() const { return *report_->findChild<QPushButton*>("REP_ButUndo"); }
  // Answers the undo question as soon as it is shown.
  void AnswerUndo(bool ok) {
    // Must be called before the click that opens the question. The click does not return while the
    // modal dialog is open, and the zero timer fires from the dialog's own event loop. ok is
    // captured by value because AnswerUndo has returned by then.
    QTimer::singleShot(0, [ok] {
      QWidget* question = QApplication::activeModalWidget();
      EXPECT_EQ(question->objectName(), "UND_Form");
      question->findChild<QPushButton*>(ok ? "UND_ButOK" : "UND_ButCancel")->click();
    });
  }
  // A real run that sets the modified stamp of a.txt, which stood at before_.
  void RunThatRedates() {
    // Puts the known stamp on disk first, so comparing with before_ later tells whether the run
    // changed the file and whether an undo restored it.
    std::filesystem::last_write_time(file_, before_);
    Edit("FI_ModifiedDate", QDateTime(QDate(2001, 2, 3), QTime(0, 0), Qt::UTC));
    Click("MN_ButApply");
    Click("RS_ButDetails");
  }
  QString Log() const { return Find<QTextEdit>("RS_Log").toPlainText(); }

  stampwise::testing::ScopedStateFolder state_;
  // dir_ belongs to the base class and so exists before this member; the file itself is only
  // created in SetUp.
  std::filesystem::path file_ = dir_ / "a.txt";
  // 2020-09-13, with nanoseconds.
  std::filesystem::file_time_type before_ = std::filesystem::file_time_type::clock::from_sys(
      std::chrono::sys_seconds(std::chrono::seconds(1'600'000'000)) +
      std::chrono::nanoseconds(123'456'789));
  std::unique_ptr<TREP_Form> report_;
  std::unique_ptr<TCFM_Form> confirm_;
  std::unique_ptr<ProcessingController> controller_;
};

TEST_F(ProcessingWindowTest, SimulationLeavesApplyEnabledAndFillsTheReport) {
  Click("FI_Hidden");
  Click("MN_Simulate");
  Click("MN_ButApply");
  // A simulation leaves the changes pending, so the same settings can still be applied for real.
  EXPECT_TRUE(root_->Run.Changed);
  EXPECT_TRUE(Find<QPushButton>("MN_ButApply").isEnabled());
  EXPECT_TRUE(Find<QPushButton>("MN_ButOK").isEnabled());
  EXPECT_TRUE(window_->windowTitle().endsWith(" - SIMULATION"));
  // SetUp turned OtherReport off, so a simulation has to show the report regardless of that
  // setting.
  EXPECT_TRUE(report_->isVisible());
  EXPECT_EQ(report_->FileSuccess().rows(), 1u);
  EXPECT_EQ(report_->FileSuccess().cell(0, 0), u"a.txt");
  EXPECT_TRUE(Find<QPushButton>("RS_ButExport").isEnabled()) << "the log holds the summary";
  EXPECT_TRUE(Find<QTextEdit>("RS_Log").toPlainText().contains("1 file(s) modified"));
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(ProcessingWindowTest, ARealRunClearsTheChangesSoOkThenCloses) {
  Click("RS_OtherDetail");  // detailed logging off, stored with the other controls
  Click("FI_Archive");
  Click("MN_ButApply");
  EXPECT_FALSE(root_->Run.Changed);
  EXPECT_FALSE(Find<QPushButton>("MN_ButApply").isEnabled());
  // Success and failure are added up because the test needs the file to be processed once, not the
  // archive attribute to be accepted by the volume.
  EXPECT_EQ(root_->Run.FISuccess + root_->Run.FIFailed, 1u);
  EXPECT_EQ(report_->FileSuccess().rows(), 0u) << "no detailed logging";
  Click("MN_ButOK");
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(ProcessingWindowTest, ControlStatesDuringARun) {
  bool checked = false;
  // The lambda takes the place of the engine, so it has to do the run's bookkeeping itself:
  // initialise Run, announce the start with Log_Messages(0), clear Processing and announce the end
  // with Log_Messages(2). The control states are read between start and end.
  controller_->SetRunExecutor([&](ProcessingController& c) {
    root_->Run.Initialze(root_->Files, root_->Folders, false);
    c.Log_Messages(0);
    EXPECT_FALSE(Find<QPushButton>("MN_ButOK").isEnabled());
    EXPECT_FALSE(Find<QPushButton>("MN_ButApply").isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("MN_Simulate").isEnabled());
    EXPECT_TRUE(Find<QPushButton>("MN_ButCancel").isEnabled());
    EXPECT_FALSE(Find<QPushButton>("RS_ButExport").isEnabled());
    EXPECT_TRUE(Find<QPushButton>("RS_ButDetails").isEnabled());
    EXPECT_FALSE(Find<QLabel>("RS_Progress").isHidden());
    checked = true;
    root_->Run.Processing = false;
    c.Log_Messages(2);
  });
  Click("FI_Hidden");
  Click("MN_ButApply");
  // Without this, an executor that was never called would let the expectations inside it go
  // unchecked.
  EXPECT_TRUE(checked);
  EXPECT_TRUE(Find<QPushButton>("RS_ButExport").isEnabled());
  EXPECT_TRUE(Find<QLabel>("RS_Progress").isHidden());
  EXPECT_TRUE(Find<QPushButton>("MN_ButOK").isEnabled());
}

TEST_F(ProcessingWindowTest, NoUndoIsOfferedAfterASimulation) {
  Click("FI_Hidden");
  Click("MN_Simulate");
  Click("MN_ButApply");
  EXPECT_TRUE(report_->isVisible());
  EXPECT_TRUE(UndoButton().isHidden());
}

TEST_F(ProcessingWindowTest, NoUndoIsOfferedWhenTheRunCouldNotBeRecorded) {
  std::ofstream(dir_ / "not a folder") << "x";
  // A regular file cannot contain a state folder, so the run has nowhere to store its undo record.
  // The object stays in scope until the test ends.
  const stampwise::testing::ScopedStateFolder unusable(dir_ / "not a folder");
  RunThatRedates();
  EXPECT_NE(std::filesystem::last_write_time(file_), before_) << "the run still runs";
  EXPECT_TRUE(UndoButton().isHidden());
}

TEST_F(ProcessingWindowTest, UndoPutsTheRunBackShowsItsOwnReportAndCanBeUndoneInTurn) {
  RunThatRedates();
  const auto redated = std::filesystem::last_write_time(file_);
  ASSERT_NE(redated, before_);
  ASSERT_FALSE(UndoButton().isHidden());

  AnswerUndo(true);
  UndoButton().click();
  EXPECT_EQ(std::filesystem::last_write_time(file_), before_) << "to the nanosecond";
  EXPECT_TRUE(report_->isVisible());
  ASSERT_EQ(report_->FileSuccess().rows(), 1u);
  EXPECT_EQ(report_->FileSuccess().cell(0, 0), u"a.txt");
  // The undo's old value is the run's new one, and the other way round.
  EXPECT_NE(report_->FileSuccess().cell(0, 7).find(u"2001"), std::u16string::npos);
  EXPECT_EQ(report_->FileSuccess().cell(0, 8).find(u"2001"), std::u16string::npos);
  EXPECT_TRUE(Log().contains("1 file(s) modified"));
  EXPECT_TRUE(Find<QPushButton>("MN_ButOK").isEnabled());
  ASSERT_FALSE(UndoButton().isHidden()) << "the undo is recorded in turn";

  // Each answer is a single shot, so the second question needs its own.
  AnswerUndo(true);
  UndoButton().click();
  EXPECT_EQ(std::filesystem::last_write_time(file_), redated);
}

TEST_F(ProcessingWindowTest, DecliningTheUndoLeavesEverythingAsItWas) {
  RunThatRedates();
  const auto redated = std::filesystem::last_write_time(file_);
  // Kept to show that a declined undo adds nothing to the log.
  const QString log = Log();
  AnswerUndo(false);
  UndoButton().click();
  EXPECT_EQ(std::filesystem::last_write_time(file_), redated);
  EXPECT_EQ(Log(), log);
  EXPECT_FALSE(UndoButton().isHidden());
}

}  // namespace
}  // namespace stampwise::ui
