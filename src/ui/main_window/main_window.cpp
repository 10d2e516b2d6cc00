/*
 * Builds the main window, keeps its controls in step with the records in root_, and saves both
 * position and settings on closing. An edit runs DetectControlChanges, which stores the controls
 * into the records and then refreshes the enabled states from them. Nothing is stored until
 * LoadAllControls has set filled_, and nothing is reacted to while Run.StartInit is up. Showing
 * the window translates it, fits it to its tab rows and, the first time, places it. Closing stores
 * and writes the records unless EndProgram has cleared filled_, then quits the application through
 * the event queue.
 */
#include "ui/main_window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextEdit>

#include "lang/messages.h"
#include "model/placement.h"
#include "platform/registry.h"
#include "shell/global_data.h"
#include "ui/main_window/date_pattern_check.h"
#include "ui/main_window/offset_text.h"
#include "ui/main_window/property_fields.h"
#include "ui/main_window/property_steps.h"
#include "ui/widgets/code_combo_box.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/hint_label.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/named.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/popup_menu.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/translate_forms.h"
#include "ui/widgets/tri_state_check_box.h"

namespace stampwise::ui {
namespace {

// These are the sizes for a single row of tabs; FitTabRows adds the height of further rows to
// them. The selector ends at 8 + 403 = 411, which leaves 15 pixels above the buttons at 426.
constexpr QSize kClientSize(414, 457);
constexpr QRect kSelectorGeometry(7, 8, 400, 403);
constexpr int kButtonTop = 426;
constexpr int kSimulateTop = 428;

// The window is laid out for the narrow system font of 8 points; where that font is missing a
// narrow one of the same width keeps every caption inside its control.
QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans Narrow"),
                    QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Arial")});
  font.setPointSize(8);
  return font;
}

// With lefts of 170, 251 and 332 the buttons stand 6 pixels apart, and the last ends at 332 + 75 =
// 407, flush with the right edge of the selector (7 + 400).
QPushButton* MainButton(QWidget* parent, const char* name, const QString& caption, int left) {
  return Named(new QPushButton(caption, parent), QString::fromLatin1(name),
               QRect(left, kButtonTop, 75, 23));
}

}  // namespace

TMN_Form::TMN_Form(TData& root, QWidget* parent) : QWidget(parent), root_(root) {
  setObjectName(QStringLiteral("MN_Form"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientSize);
  // Set before the controls are built, so that they take the font over from the window and a font
  // derived from theirs, like the bold heading, starts from it.
  setFont(WindowFont());
  BuildMainControls();
  // The idle look until the fill refreshes everything.
  UpdateMainControls();
  UpdateReportControls(true);
}

TMN_Form::~TMN_Form() = default;

// The order matters: the menu is passed to both property tabs, and the connections at the end use
// controls that the tab builders create, such as RS_OtherDetail.
void TMN_Form::BuildMainControls() {
  DT_Menu = new PopupMenu(this);
  DT_Menu->setObjectName(QStringLiteral("DT_Menu"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuBoth"), QStringLiteral("Date and time Now"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuDate"), QStringLiteral("Date Now"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuTime"), QStringLiteral("Time Now"));
  DT_Menu->addNamedSeparator(QStringLiteral("DT_MenuSeparator1"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuAllBoth"), QStringLiteral("All Date and time Now"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuAllDate"), QStringLiteral("All Date Now"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuAllTime"), QStringLiteral("All Time Now"));
  DT_Menu->addNamedSeparator(QStringLiteral("DT_MenuSeparator2"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuAsCreated"),
                        QStringLiteral("Paste Created date and time value"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuAsModified"),
                        QStringLiteral("Paste Modified date and time value"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuAsAccessed"),
                        QStringLiteral("Paste Accessed date and time value"));
  DT_Menu->addNamedItem(QStringLiteral("DT_MenuAsPhoto"),
                        QStringLiteral("Paste Photo date and time value"));
  // The menu is prepared for its picker just before it opens, so its items match the row it was
  // called on.
  connect(DT_Menu, &PopupMenu::aboutToPopupFor, this, &TMN_Form::DT_MenuPopup);
  // An item is known by its object name, not by its caption, so a translated caption does not
  // change what it does.
  connect(DT_Menu, &QMenu::triggered, this,
          [this](QAction* item) { DT_MenuClick(item->objectName()); });

  MN_Selector = Named(new PageControl(this), QStringLiteral("MN_Selector"), kSelectorGeometry);
  MN_TSFolder =
      MN_Selector->addNamedPage(QStringLiteral("MN_TSFolder"), QStringLiteral("Folder Properties"));
  MN_TSFile =
      MN_Selector->addNamedPage(QStringLiteral("MN_TSFile"), QStringLiteral("File Properties"));
  MN_TSReporting =
      MN_Selector->addNamedPage(QStringLiteral("MN_TSReporting"), QStringLiteral("Reporting"));
  MN_TSSettings =
      MN_Selector->addNamedPage(QStringLiteral("MN_TSSettings"), QStringLiteral("Settings"));
  MN_TSAbout = MN_Selector->addNamedPage(QStringLiteral("MN_TSAbout"), QStringLiteral("About"));
  folder_ = BuildPropertyTab(MN_TSFolder, false, DT_Menu);
  file_ = BuildPropertyTab(MN_TSFile, true, DT_Menu);
  BuildReportingTab(MN_TSReporting);
  BuildSettingsTab(MN_TSSettings);
  BuildAboutTab(MN_TSAbout);
  MN_Selector->setActivePage(MN_TSAbout);

  MN_Simulate = Named(new QCheckBox(QStringLiteral("Simulation mode"), this),
                      QStringLiteral("MN_Simulate"), QRect(10, kSimulateTop, 150, 19));
  MN_ButOK = MainButton(this, "MN_ButOK", QStringLiteral("OK"), 170);
  MN_ButCancel = MainButton(this, "MN_ButCancel", QStringLiteral("Cancel"), 251);
  MN_ButApply = MainButton(this, "MN_ButApply", QStringLiteral("Apply"), 332);
  MN_ButApply->setEnabled(false);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Escape goes through the button, so it has the same effect as a click on Cancel. A disabled
  // button would ignore it; UpdateMainControls keeps this one enabled.
  connect(escape, &QShortcut::activated, MN_ButCancel, &QPushButton::click);

  connect(MN_Simulate, &QCheckBox::clicked, this, [this] { DetectControlChanges(MN_Simulate); });
  connect(RS_OtherDetail, &QCheckBox::clicked, this,
          [this] { DetectControlChanges(RS_OtherDetail); });
  ConnectChangeEvents(folder_);
  ConnectChangeEvents(file_);
  connect(file_.selected, &HintLabel::mouseMoved, this, &TMN_Form::FI_SelectedMouseMove);
  // The dialog pointer is read at the click, not now: it is still null here and is set later by
  // SetCompanionWindows.
  connect(file_.but_advanced, &QPushButton::clicked, this,
          [this] { ShowFilterDialog(file_filter_); });
  connect(folder_.but_advanced, &QPushButton::clicked, this,
          [this] { ShowFilterDialog(folder_filter_); });
}

// Ties each editable control of a tab to DetectControlChanges with itself as sender. The clicked
// and textEdited signals come from the user's action and not from setChecked or setText, so
// filling those controls does not count as a change.
void TMN_Form::ConnectChangeEvents(const PropertyTabControls& tab) {
  // Makes one handler per control. The sender is captured by value, as the handler outlives this
  // call.
  auto detect = [this](QObject* sender) {
    return [this, sender] { DetectControlChanges(sender); };
  };
  for (QCheckBox* box : tab.attributes) connect(box, &QCheckBox::clicked, this, detect(box));
  for (QCheckBox* box : tab.masks) connect(box, &QCheckBox::clicked, this, detect(box));
  for (QCheckBox* box : tab.forces) connect(box, &QCheckBox::clicked, this, detect(box));
  for (QCheckBox* box : {tab.date_time, tab.limit, tab.random_strict, tab.sub_dir}) {
    // A box that the tab does not have is null and is skipped.
    if (box) connect(box, &QCheckBox::clicked, this, detect(box));
  }
  connect(tab.name_list, &CodeComboBox::changed, this, detect(tab.name_list));
  for (const DateRowControls& row : tab.rows) {
    connect(row.date, &DateTimePicker::changed, this, detect(row.date));
    connect(row.time, &DateTimePicker::changed, this, detect(row.time));
    connect(row.list, &CodeComboBox::changed, this, detect(row.list));
    connect(row.toggle, &ImageButton::clicked, this, detect(row.toggle));
  }
  for (const auto& pickers : {tab.limit_pickers, tab.random_pickers}) {
    for (DateTimePicker* picker : pickers)
      connect(picker, &DateTimePicker::changed, this, detect(picker));
  }
  for (QLineEdit* field : tab.offsets) {
    connect(field, &QLineEdit::textEdited, this, detect(field));
    // The filter lets eventFilter check the value when the field is left; textEdited alone would
    // report half-typed numbers.
    field->installEventFilter(this);
  }
  connect(tab.date_pattern, &QLineEdit::textEdited, this, detect(tab.date_pattern));
  tab.date_pattern->installEventFilter(this);
  // A copied flag is enough for the handlers, which look the button up in file_ or folder_ when
  // clicked.
  const bool is_file = tab.is_file;
  connect(tab.but_attributes, &ImageButton::clicked, this, [this, is_file] {
    CopyAttributes(is_file ? file_.but_attributes : folder_.but_attributes);
  });
  connect(tab.but_date_time, &ImageButton::clicked, this,
          [this, is_file] { CopyDateTime(is_file ? file_.but_date_time : folder_.but_date_time); });
}

// Just creates the controls. Apart from the detail box, they are handed out by Controls() and
// driven by the processing controller.
void TMN_Form::BuildReportingTab(QWidget* tab) {
  Named(new QLabel(QStringLiteral("Processing Summary Report"), tab),
        QStringLiteral("RS_Description"), QRect(8, 8, 376, 16));
  RS_Log = Named(new QTextEdit(tab), QStringLiteral("RS_Log"), QRect(8, 28, 376, 268));
  RS_Log->setReadOnly(true);
  RS_Log->setLineWrapMode(QTextEdit::NoWrap);
  RS_Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RS_Log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  RS_Progress = Named(new QLabel(tab), QStringLiteral("RS_Progress"), QRect(8, 302, 376, 16));
  RS_Current = Named(new QLabel(tab), QStringLiteral("RS_Current"), QRect(8, 322, 376, 16));
  RS_OtherDetail = Named(new QCheckBox(QStringLiteral("Detailed logging"), tab),
                         QStringLiteral("RS_OtherDetail"), QRect(8, 352, 200, 19));
  RS_ButDetails = Named(new QPushButton(QStringLiteral("Details"), tab),
                        QStringLiteral("RS_ButDetails"), QRect(228, 349, 75, 25));
  RS_ButExport = Named(new QPushButton(QStringLiteral("Export"), tab),
                       QStringLiteral("RS_ButExport"), QRect(309, 349, 75, 25));
}

void TMN_Form::BuildSettingsTab(QWidget* tab) {
  // The three helpers also enter what they make in settings_controls_, which is how
  // UpdateSettingsControls reaches it. A control added without them would stay enabled during a
  // run.
  auto label = [&](const char* name, const QString& caption, int top) {
    QLabel* result =
        Named(new QLabel(caption, tab), QString::fromLatin1(name), QRect(8, top, 376, 16));
    settings_controls_.push_back(result);
    return result;
  };
  auto box = [&](const char* name, const QString& caption, int top) {
    auto* result =
        Named(new QCheckBox(caption, tab), QString::fromLatin1(name), QRect(24, top, 270, 19));
    settings_controls_.push_back(result);
    return result;
  };
  auto button = [&](const char* name, int top) {
    auto* result = Named(new QPushButton(QStringLiteral("Save"), tab), QString::fromLatin1(name),
                         QRect(309, top, 75, 25));
    settings_controls_.push_back(result);
    return result;
  };
  QLabel* heading =
      label("GS_LSettings", QStringLiteral("Customize the behaviour of Stampwise"), 10);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  label("GS_LSettingsFile", QStringLiteral("File related settings"), 42);
  GS_FileSave = box("GS_FileSave", QStringLiteral("Save settings on exit"), 64);
  // The button starts 4 pixels above its box because it is taller: 60 + 25 / 2 and 64 + 19 / 2 put
  // their middles within a pixel of each other.
  QPushButton* save_file = button("GS_ButFileSave", 60);
  label("GS_LSettingsFolder", QStringLiteral("Folder related settings"), 100);
  GS_FolderSave = box("GS_FolderSave", QStringLiteral("Save settings on exit"), 122);
  QPushButton* save_folder = button("GS_ButFolderSave", 118);
  label("GS_LSettingsOther", QStringLiteral("Other settings"), 158);
  GS_OtherIcon = box("GS_OtherIcon", QStringLiteral("Show context menu icon"), 180);
  GS_OtherCurrent =
      box("GS_OtherCurrent", QStringLiteral("Enable 'Use Current' context menu"), 202);
  GS_OtherSaved = box("GS_OtherSaved", QStringLiteral("Enable 'Use Saved' context menu "), 224);
  GS_OtherReport = box("GS_OtherReport", QStringLiteral("Always display Processing Report"), 246);
  GS_OtherConfirm = box("GS_OtherConfirm", QStringLiteral("Enable Confirmation dialog"), 268);
  connect(save_file, &QPushButton::clicked, this, &TMN_Form::GS_ButFileSaveClick);
  connect(save_folder, &QPushButton::clicked, this, &TMN_Form::GS_ButFolderSaveClick);
}

void TMN_Form::ActivatePropertyTab(PropertyTab tab, bool hide_folder_tab) {
  MN_Selector->setPageVisible(MN_TSFolder, !hide_folder_tab);
  MN_Selector->setActivePage(tab == PropertyTab::File ? MN_TSFile : MN_TSFolder);
}

void TMN_Form::ShowInformation(const std::u16string& text) {
  ShowInformationBox(this, ToQString(text));
}

void TMN_Form::ShowError(const std::u16string& text) { ShowErrorBox(this, ToQString(text)); }

// Both flags must be set before close(), which runs closeEvent at once: with filled_ down it
// writes nothing. ending_ also makes RunCreationStep return false, so the window is not shown.
void TMN_Form::EndProgram() {
  ending_ = true;
  filled_ = false;
  close();
  // The creation step may end the program before the event loop runs; quit once it does.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// The pointers are kept but not deleted here, so the windows must stay alive as long as this one
// can use them.
void TMN_Form::SetCompanionWindows(QWidget* report_window, QDialog* file_filter,
                                   QDialog* folder_filter) {
  report_window_ = report_window;
  file_filter_ = file_filter;
  folder_filter_ = folder_filter;
}

// The values are matched by position, so their order must follow the members of
// ProcessingControls.
ProcessingControls TMN_Form::Controls() {
  return {*MN_ButOK,    *MN_ButApply, *MN_ButCancel,  *MN_Simulate, *RS_Log,
          *RS_Progress, *RS_Current,  *RS_ButDetails, *RS_ButExport};
}

void TMN_Form::SelectReportingTab() { MN_Selector->setActivePage(MN_TSReporting); }

// P_Enabled does not reach the main buttons; those go by Run.Processing and Run.Changed.
void TMN_Form::UpdateControls(bool P_Enabled) {
  if (root_.Run.StartInit) return;
  UpdateMainControls();
  UpdatePropertyTab(file_, FieldsOf(root_.Files), P_Enabled, root_.Shell);
  UpdatePropertyTab(folder_, FieldsOf(root_.Folders), P_Enabled, root_.Shell);
  UpdateReportControls(P_Enabled);
  UpdateSettingsControls(P_Enabled);
}

// The title is put together from the start each time, so the simulation suffix appears once and
// goes away when the mode is switched off. OK needs no change to be enabled, while Apply does:
// with Changed set and a run in progress both are disabled.
void TMN_Form::UpdateMainControls() {
  QString title = QStringLiteral("Stampwise 9");
  if (root_.Run.Simulate) title += ToQString(Messages().MSG_GLSimulation);
  setWindowTitle(title);
  MN_ButCancel->setEnabled(true);
  MN_ButOK->setEnabled(!root_.Run.Processing);
  MN_Simulate->setEnabled(true);
  MN_ButApply->setEnabled(!root_.Run.Processing && root_.Run.Changed);
}

void TMN_Form::UpdateReportControls(bool P_Enabled) {
  RS_Progress->setVisible(!P_Enabled);
  RS_Current->setVisible(!P_Enabled);
  // Export needs a log with something in it and no run in progress.
  RS_ButExport->setEnabled(P_Enabled && !RS_Log->document()->isEmpty());
  RS_ButDetails->setEnabled(true);
  RS_OtherDetail->setEnabled(true);
}

void TMN_Form::UpdateSettingsControls(bool P_Enabled) {
  for (QWidget* control : settings_controls_) control->setEnabled(P_Enabled);
}

void TMN_Form::DetectControlChanges(QObject* sender) {
  // Before the fill the controls show their designed state, not the records.
  if (root_.Run.StartInit || !filled_) return;
  // The detail box is no change to the files, so it does not enable Apply. During a run it takes
  // effect at once; otherwise its state is picked up by the next StoreAllControls.
  if (sender == RS_OtherDetail) {
    if (root_.Run.Processing) root_.Settings.OtherDetail = RS_OtherDetail->isChecked();
    return;
  }
  root_.Run.Changed = true;
  root_.Run.Simulate = MN_Simulate->isChecked();
  // Stored before the refresh, because the enabled states of the property tabs are worked out from
  // the records.
  StoreAllControls(sender);
  UpdateControls(true);
}

// The box is modal, so the focus goes back to the field after the user has closed it. The text is
// left as typed for correction.
void TMN_Form::CheckNumericalValue(QLineEdit& field) {
  if (PassesNumericCheck(field.text())) return;
  ShowInformationBox(this, ToQString(Messages().MSG_GLNumerical));
  field.setFocus(Qt::OtherFocusReason);
}

// An empty field passes, since DatePatternError has no error for it.
void TMN_Form::CheckDatePattern(QLineEdit& field) {
  const QString error = DatePatternError(ToU16(field.text()));
  if (error.isEmpty()) return;
  ShowInformationBox(this, error);
  field.setFocus(Qt::OtherFocusReason);
}

bool TMN_Form::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Leaving the field counts; the window losing the focus (to the message box, say) does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      // The filter is installed on the two pattern fields and the offset fields, so any other
      // field here holds a number.
      if (field == file_.date_pattern || field == folder_.date_pattern) {
        CheckDatePattern(*field);
      } else {
        CheckNumericalValue(*field);
      }
    }
  }
  // The event is passed on, so the field still handles the loss of focus itself.
  return QWidget::eventFilter(watched, event);
}

// exec() returns when the dialog is closed, so the refresh already sees what was set in it.
// Without a dialog just the refresh remains.
void TMN_Form::ShowFilterDialog(QDialog* dialog) {
  if (dialog) dialog->exec();
  UpdateControls(true);
}

void TMN_Form::showEvent(QShowEvent* event) {
  // Translation comes first so that the tab rows are counted with the captions the user will see.
  // The position comes last, as centring needs the final size, and is restored once, so a later
  // show leaves the window where the user moved it.
  TranslateForms(*this);
  FitTabRows();
  if (!placed_) {
    placed_ = true;
    RestorePosition();
  }
  QWidget::showEvent(event);
}

void TMN_Form::FitTabRows() {
  // Every further row of tabs would take its height from the pages; the window grows by as much,
  // so that the pages keep their size, and the bottom row moves down.
  const int growth = MN_Selector->tabRowHeight() * (MN_Selector->tabRowCount() - 1);
  // Worked out from the constants and not from the present size, so repeated shows do not add up.
  // Two rows of 20 pixels give a growth of 20: the window becomes 477 high, the selector 423, and
  // the buttons move to 446.
  setFixedSize(kClientSize + QSize(0, growth));
  MN_Selector->setGeometry(kSelectorGeometry.adjusted(0, 0, 0, growth));
  MN_Simulate->move(MN_Simulate->x(), kSimulateTop + growth);
  for (QPushButton* button : {MN_ButOK, MN_ButCancel, MN_ButApply})
    button->move(button->x(), kButtonTop + growth);
}

void TMN_Form::RestorePosition() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QRect desktop = screen->virtualGeometry();
  const QRect frame = frameGeometry();
  // The fallback is the middle of the whole desktop, frame included: a frame 416 wide on a desktop
  // of 1920 from 0 gets a left of (1920 - 416) / 2 = 752.
  const Placement centred{desktop.top() + (desktop.height() - frame.height()) / 2,
                          desktop.left() + (desktop.width() - frame.width()) / 2, frame.width(),
                          frame.height()};
  const Placement placed = RestorePlacement(ParsePlacement(root_.Settings.PosMN), centred, false,
                                            desktop.width(), desktop.height());
  // The size in the placement is not used, because the window has a fixed one.
  move(placed.left, placed.top);
}

void TMN_Form::closeEvent(QCloseEvent* event) {
  event->accept();
  if (filled_ && !ending_) {
    // Tells a run in progress that it is cancelled, since its window is going away.
    if (root_.Run.Processing) root_.Run.Canceled = true;
    // Top comes before left, as in Placement. The size is written as 0 because it is not restored.
    // The position must be set before WriteAllConfig to be saved with the rest.
    root_.Settings.PosMN = FormatPlacement(y(), x(), 0, 0);
    StoreAllControls(nullptr);
    root_.WriteAllConfig(*platform::OpenUserRegistry());
  }
  if (report_window_) report_window_->hide();
  // Queued, so that this event is finished before the event loop ends.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace stampwise::ui
