#pragma once
// What the file and the folder filter dialogs share: the date, attribute and name groups, the
// exception list, filling, enabling, the common checks, storing, placement and drops.
#include <QDialog>
#include <string>

#include "model/records.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace stampwise {
class TData;
}

namespace stampwise::ui {

class CodeComboBox;
class DateTimePicker;
class ExceptionList;
class PageControl;
class TriStateCheckBox;

// The exception made from a path dropped on the file dialog's list: the folder with a trailing
// delimiter and the name part, or with grouping "*" and the extension ("*.*" for a folder).
std::u16string FileDropEntry(const std::u16string& path, bool is_folder, bool group_extensions);
// The exception made from a path dropped on the folder dialog's list: the folder itself, or
// the folder that holds a file.
std::u16string FolderDropEntry(const std::u16string& path, bool is_folder);

class FilterDialog : public QDialog {
  Q_OBJECT

 public:
  struct Captions {
    QString prefix;            // "FIF_" or "FOF_"
    QString title;             // window title
    QString names_tab;         // "Filenames" or "Foldernames"
    QString use_names;         // "Use filenames" or "Use foldernames"
    QString include;           // the include radio button
    QString exclude;           // the exclude radio button
    bool marked_menu = false;  // menu captions with accelerator marks
  };

  // Whether a control changed after the dialog was filled.
  [[nodiscard]] bool ConfigChanged() const { return FConfigChanged; }

 protected:
  FilterDialog(TData& records, const Captions& captions, QWidget* parent);

  // Places the groups: the optional size group goes between the date and attribute groups, the
  // optional box under the exception list.
  void Arrange(QWidget* size_group, QWidget* under_list);
  // Connects a control's change signal to DetectControlChanges.
  template <typename Control, typename Signal>
  void WatchChanges(Control* control, Signal signal) {
    connect(control, signal, this, [this] { DetectControlChanges(); });
  }

  template <typename Filter>
  void FillCommon(const Filter& filter);
  template <typename Filter>
  void StoreCommon(Filter& filter) const;
  void ApplyCommonRules();
  // The checks of both dialogs: the date range, then the empty list when excluding.
  bool ValidateDates();
  bool ValidateExceptions(const std::u16string& exclude_all_message);

  void DetectControlChanges();
  // Runs after filling and after every change.
  virtual void ApplyEnablingRules() = 0;
  virtual void Fill() = 0;
  [[nodiscard]] virtual std::u16string DropEntry(const std::u16string& path,
                                                 bool is_folder) const = 0;
  virtual std::u16string& StoredPlacement() = 0;

  void showEvent(QShowEvent* event) override;
  void done(int result) override;

  TData& data_;
  bool FInitFinished = false;
  bool FConfigChanged = false;

  PageControl* selector_ = nullptr;
  QWidget* attributes_page_ = nullptr;
  QWidget* names_page_ = nullptr;
  QGroupBox* date_group_ = nullptr;
  QCheckBox* dt_ = nullptr;
  CodeComboBox* dt_list_ = nullptr;
  DateTimePicker* dt_date_min_ = nullptr;
  DateTimePicker* dt_time_min_ = nullptr;
  QLabel* dt_and_ = nullptr;
  DateTimePicker* dt_date_max_ = nullptr;
  DateTimePicker* dt_time_max_ = nullptr;
  QGroupBox* attribute_group_ = nullptr;
  QCheckBox* attribute_ = nullptr;
  TriStateCheckBox* readonly_ = nullptr;
  TriStateCheckBox* hidden_ = nullptr;
  TriStateCheckBox* archive_ = nullptr;
  TriStateCheckBox* system_ = nullptr;
  TriStateCheckBox* compress_ = nullptr;
  TriStateCheckBox* index_ = nullptr;
  QCheckBox* name_ = nullptr;
  QRadioButton* name_include_ = nullptr;
  QRadioButton* name_exclude_ = nullptr;
  ExceptionList* name_list_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;

 private:
  void OnPathsDropped(const QStringList& paths);
  void OKClick();
  virtual bool Validate() = 0;
  virtual void Store() = 0;
};

}  // namespace stampwise::ui
