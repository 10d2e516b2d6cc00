// The processing controller on the real main window, running the real engine over temp files.
#include <QLabel>
#include <QTextEdit>

#include "main_window_fixture.h"
#include "ui/main_window/confirmation_dialog.h"
#include "ui/main_window/processing_controller.h"
#include "ui/report_window/report_model.h"
#include "ui/report_window/report_window.h"

namespace stampwise::ui {
namespace {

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
    controller_.reset();
    confirm_.reset();
    report_.reset();
    MainWindowTest::TearDown();
  }

  std::unique_ptr<TREP_Form> report_;
  std::unique_ptr<TCFM_Form> confirm_;
  std::unique_ptr<ProcessingController> controller_;
};

TEST_F(ProcessingWindowTest, SimulationLeavesApplyEnabledAndFillsTheReport) {
  Click("FI_Hidden");
  Click("MN_Simulate");
  Click("MN_ButApply");
  EXPECT_TRUE(root_->Run.Changed);
  EXPECT_TRUE(Find<QPushButton>("MN_ButApply").isEnabled());
  EXPECT_TRUE(Find<QPushButton>("MN_ButOK").isEnabled());
  EXPECT_TRUE(window_->windowTitle().endsWith(" - SIMULATION"));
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
  EXPECT_EQ(root_->Run.FISuccess + root_->Run.FIFailed, 1u);
  EXPECT_EQ(report_->FileSuccess().rows(), 0u) << "no detailed logging";
  Click("MN_ButOK");
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(ProcessingWindowTest, ControlStatesDuringARun) {
  bool checked = false;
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
  EXPECT_TRUE(checked);
  EXPECT_TRUE(Find<QPushButton>("RS_ButExport").isEnabled());
  EXPECT_TRUE(Find<QLabel>("RS_Progress").isHidden());
  EXPECT_TRUE(Find<QPushButton>("MN_ButOK").isEnabled());
}

}  // namespace
}  // namespace stampwise::ui
