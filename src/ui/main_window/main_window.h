#pragma once
// TMN_Form: the main window. Shows the selection on the Folder Properties and File Properties
// tabs, the summary of a run on the Reporting tab, the program settings and the About tab.
// Every control carries its component name as objectName (FI_ReadOnly, MN_ButOK, RS_Log ...).
//
// What other windows and the processing controller use:
//   LoadAllControls()          fill every tab from the records (once, by the hand-off)
//   UpdateControls(enabled)    refresh title, buttons, enabled and visible states; enabled is
//                              false while a run is about to start or in progress
//   StoreAllControls(sender)   copy every control into the records; a toggle button as sender
//                              switches its row's mode
//   DetectControlChanges(s)    what every editable control runs on a change
//   SetCompanionWindows(...)   the windows created after this one
// The processing controller reaches the window through ProcessingView and connects to the
// signals of the controls it is given itself.
#include <QWidget>

#include "shell/main_window_port.h"
#include "ui/main_window/processing_view.h"
#include "ui/main_window/property_tab.h"

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace stampwise {
class StartupSequence;
class TData;
namespace platform {
class Registry;
}
}  // namespace stampwise

namespace stampwise::ui {

class LinkLabel;
class PageControl;
class PopupMenu;
struct PropertyFields;

class TMN_Form : public QWidget, public MainWindowPort, public ProcessingView {
  Q_OBJECT

 public:
  explicit TMN_Form(TData& root, QWidget* parent = nullptr);
  ~TMN_Form() override;

  // MainWindowPort
  void LoadAllControls() override;
  void ActivatePropertyTab(PropertyTab tab, bool hide_folder_tab) override;
  void ShowInformation(const std::u16string& text) override;
  void ShowError(const std::u16string& text) override;
  void EndProgram() override;

  // ProcessingView
  QWidget& Window() override { return *this; }
  ProcessingControls Controls() override;
  void StoreAllControls() override { StoreAllControls(nullptr); }
  void UpdateControls(bool P_Enabled) override;
  void SelectReportingTab() override;

  void StoreAllControls(QObject* sender);
  void DetectControlChanges(QObject* sender);
  // Whether the window has been filled from the records. Until then the controls do not show
  // the records, so nothing is stored from them: not by a change, a copy, a Save button,
  // StoreAllControls or closing.
  [[nodiscard]] bool IsFilled() const { return filled_; }

  // report_window is hidden when this window closes; the filter dialogs open modally from the
  // Advanced buttons. Any of them may be null.
  void SetCompanionWindows(QWidget* report_window, QDialog* file_filter, QDialog* folder_filter);

  // Runs the creation step of the start-up (settings, then the parameter or the event) and
  // watches for the selection text. False when the program is to end without showing the
  // window.
  bool RunCreationStep(StartupSequence& startup);

  // The date and time menu of the row pickers.
  [[nodiscard]] PopupMenu& DateTimeMenu() const { return *DT_Menu; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMainControls();
  void BuildReportingTab(QWidget* tab);
  void BuildSettingsTab(QWidget* tab);
  void BuildAboutTab(QWidget* tab);
  void ConnectChangeEvents(const PropertyTabControls& tab);

  // Load and store steps, copy and save buttons (load_and_store.cpp).
  void LoadPropertyControls(const PropertyTabControls& tab, const PropertyFields& fields);
  void LoadReportControls();
  void LoadSettingsControls();
  void LoadAboutControls();
  void StoreFileControls(QObject* sender);
  void StoreFolderControls(QObject* sender);
  void StoreReportControls();
  void StoreSettingsControls();
  void CopyAttributes(QObject* button);
  void CopyDateTime(QObject* button);
  using TabCopy = void (*)(const PropertyTabControls& from, const PropertyTabControls& to);
  void CopyBetweenTabs(QObject* button, bool to_folder, TabCopy copy);
  void GS_ButFileSaveClick();
  void GS_ButFolderSaveClick();
  void SaveGroup(void (TMN_Form::*store)(QObject*), void (TData::*write)(platform::Registry&));

  // Refresh steps of the window itself; the property tabs have their own rules.
  void UpdateMainControls();
  void UpdateReportControls(bool P_Enabled);
  void UpdateSettingsControls(bool P_Enabled);

  void FI_SelectedMouseMove();
  void CheckNumericalValue(QLineEdit& field);
  void CheckDatePattern(QLineEdit& field);
  void ShowFilterDialog(QDialog* dialog);
  void FitTabRows();
  void RestorePosition();

  // The date and time menu (date_time_menu.cpp).
  void DT_MenuPopup(QWidget* picker);
  void DT_MenuClick(const QString& item);
  const PropertyTabControls* TabOf(const QWidget* picker) const;

  TData& root_;
  bool filled_ = false;
  bool ending_ = false;
  bool placed_ = false;

  PageControl* MN_Selector = nullptr;
  QWidget* MN_TSFolder = nullptr;
  QWidget* MN_TSFile = nullptr;
  QWidget* MN_TSReporting = nullptr;
  QWidget* MN_TSSettings = nullptr;
  QWidget* MN_TSAbout = nullptr;
  QCheckBox* MN_Simulate = nullptr;
  QPushButton* MN_ButOK = nullptr;
  QPushButton* MN_ButCancel = nullptr;
  QPushButton* MN_ButApply = nullptr;
  PopupMenu* DT_Menu = nullptr;

  PropertyTabControls folder_;
  PropertyTabControls file_;

  QTextEdit* RS_Log = nullptr;
  QLabel* RS_Progress = nullptr;
  QLabel* RS_Current = nullptr;
  QCheckBox* RS_OtherDetail = nullptr;
  QPushButton* RS_ButDetails = nullptr;
  QPushButton* RS_ButExport = nullptr;

  std::vector<QWidget*> settings_controls_;
  QCheckBox* GS_FileSave = nullptr;
  QCheckBox* GS_FolderSave = nullptr;
  QCheckBox* GS_OtherIcon = nullptr;
  QCheckBox* GS_OtherCurrent = nullptr;
  QCheckBox* GS_OtherSaved = nullptr;
  QCheckBox* GS_OtherReport = nullptr;
  QCheckBox* GS_OtherConfirm = nullptr;

  QLabel* AB_Image = nullptr;
  QLabel* AB_Title = nullptr;
  QLabel* AB_Build = nullptr;
  LinkLabel* AB_WebValue = nullptr;

  QWidget* report_window_ = nullptr;
  QDialog* file_filter_ = nullptr;
  QDialog* folder_filter_ = nullptr;
};

}  // namespace stampwise::ui
