#pragma once
// A main window over a root object of its own, filled from a selection of real files made in a
// temporary folder; the settings store is a file in that folder too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "model/choice_lists.h"
#include "model/constants.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "shell/selection_text_builder.h"
#include "support/temp_dir.h"
#include "ui/main_window/main_window.h"
#include "ui/widgets/code_combo_box.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/tri_state_check_box.h"

namespace stampwise::ui::testing {

// 2024-03-05 13:45:30
inline constexpr TDateTime kStart = 45356.573263888889;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStartTime(kStart);
    BuildChoiceLists();
    registry_file_ = (dir_ / "store.reg").string();
    setenv("STAMPWISE_REGISTRY", registry_file_.c_str(), 1);
    SetInformationBoxHandlerForTesting([this](const QString& text) { messages_.push_back(text); });
    root_ = std::make_unique<TData>();
    // The rows are in use, so their controls are enabled.
    root_->Files.DateTime = true;
    root_->Folders.DateTime = true;
    window_ = std::make_unique<TMN_Form>(*root_);
  }

  void TearDown() override {
    window_.reset();
    SetInformationBoxHandlerForTesting({});
    unsetenv("STAMPWISE_REGISTRY");
  }

  std::u16string MakeFile(const char* name) {
    const auto path = dir_ / name;
    std::ofstream(path) << "data";
    return platform::PathFromNative(path.string());
  }
  std::u16string MakeFolder(const char* name) {
    const auto path = dir_ / name;
    std::filesystem::create_directories(path);
    return platform::PathFromNative(path.string());
  }

  // Analyses a plain-command selection and fills the window, as the hand-off does.
  void Fill(const std::vector<std::u16string>& paths) {
    root_->Shell.WMCopyData = BuildSelectionText(0, u"", paths);
    root_->Shell.Analyse();
    window_->LoadAllControls();
  }
  void FillWithFileAndFolder() { Fill({MakeFile("a.txt"), MakeFolder("sub")}); }

  template <typename Widget>
  Widget& Find(const char* name) const {
    auto* widget = window_->findChild<Widget*>(QString::fromLatin1(name));
    if (widget == nullptr) throw std::runtime_error(std::string("no component ") + name);
    return *widget;
  }
  DateTimePicker& Picker(const char* name) const { return Find<DateTimePicker>(name); }
  CodeComboBox& List(const char* name) const { return Find<CodeComboBox>(name); }
  PageControl& Pages(const char* name) const { return Find<PageControl>(name); }
  QWidget& Page(const char* name) const { return Find<QWidget>(name); }

  // What the user does: a click, a pick from a list, an edit in a picker.
  void Click(const char* name) const { Find<QAbstractButton>(name).click(); }
  void Pick(const char* list_name, std::int32_t code) const {
    CodeComboBox& list = List(list_name);
    const int index = list.findData(code);
    ASSERT_GE(index, 0) << list_name << " offers no code " << code;
    list.setCurrentIndex(index);
    emit list.activated(index);
  }
  void Edit(const char* picker_name, const QDateTime& shown) const {
    Picker(picker_name).findChild<QDateTimeEdit*>()->setDateTime(shown);
  }

  stampwise::testing::TempDir dir_;
  std::string registry_file_;
  std::vector<QString> messages_;
  std::unique_ptr<TData> root_;
  std::unique_ptr<TMN_Form> window_;
};

}  // namespace stampwise::ui::testing
