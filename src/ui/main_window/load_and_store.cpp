// The load and store steps of the main window, its copy and Save buttons.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "lang/messages.h"
#include "platform/registry.h"
#include "shell/global_data.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/property_fields.h"
#include "ui/main_window/property_steps.h"
#include "ui/main_window/selection_label_text.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/glyphs.h"
#include "ui/widgets/hint_label.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {
namespace {

// Room the label keeps free beside the shortened path.
constexpr int kSelectionMargin = 40;

// Two or more items give the count text with %d filled in; a count of 0 or 1 gives the path. The
// path is measured in the label's own font, so a label 300 pixels wide leaves it 260.
QString SelectionText(const QLabel& label, std::int32_t count, const std::u16string& count_text,
                      const std::u16string& root) {
  if (count > 1) return ToQString(count_text).replace(QLatin1String("%d"), QString::number(count));
  const QFontMetrics metrics(label.font());
  return ShortenPath(ToQString(root), label.width() - kSelectionMargin,
                     [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
}

// Needs the window for its scale and pixel ratio. The toggle of the Photo row has a glyph of its
// own, which takes the ratio but no scale.
void LoadGlyphs(const PropertyTabControls& tab, const QWidget& window) {
  const int scale = ResourceScaleOf(window);
  const qreal ratio = window.devicePixelRatioF();
  tab.but_attributes->setGlyph(CopyAttributesGlyph(scale, ratio));
  tab.but_date_time->setGlyph(CopyDateTimeGlyph(scale, ratio));
  for (const DateRowControls& row : tab.rows) {
    row.toggle->setGlyph(row.id == RowId::Photo ? PhotoToggleGlyph(ratio)
                                                : ToggleGlyph(scale, ratio));
  }
  tab.config->setPixmap(FilterIndicatorImage(scale, ratio));
}

}  // namespace

// StartInit is up while the controls are filled, so a change signal they send is ignored by
// DetectControlChanges and is not written back to half-loaded records. It must be down again
// before UpdateControls, which otherwise returns at once. filled_ then opens the way for storing.
void TMN_Form::LoadAllControls() {
  root_.Run.StartInit = true;
  LoadPropertyControls(file_, FieldsOf(root_.Files));
  LoadPropertyControls(folder_, FieldsOf(root_.Folders));
  LoadReportControls();
  LoadSettingsControls();
  LoadAboutControls();
  root_.Run.StartInit = false;
  filled_ = true;
  UpdateControls(true);
}

// Gathers the texts that differ between the tabs, then leaves the filling to LoadPropertyTab. The
// selection label must already have its width, because the path is shortened to fit it.
void TMN_Form::LoadPropertyControls(const PropertyTabControls& tab, const PropertyFields& fields) {
  const MessageTexts& m = Messages();
  const TShell& shell = root_.Shell;
  LoadGlyphs(tab, *this);
  PropertyTabTexts texts;
  if (tab.is_file) {
    texts.selection =
        SelectionText(*tab.selected, shell.FileNum(), m.MSG_FISelectionHint, shell.FileRoot());
    texts.copy_attributes_hint = ToQString(m.MSG_FICopyAttributeHint);
    texts.copy_date_time_hint = ToQString(m.MSG_FICopyDateTimeHint);
  } else {
    texts.selection =
        SelectionText(*tab.selected, shell.FolderNum(), m.MSG_FOSelectionHint, shell.FolderRoot());
    texts.copy_attributes_hint = ToQString(m.MSG_FOCopyAttributeHint);
    texts.copy_date_time_hint = ToQString(m.MSG_FOCopyDateTimeHint);
  }
  texts.right_click_hint = ToQString(m.MSG_GLRightClickHint);
  texts.toggle_hint = ToQString(m.MSG_GLToggleHint);
  // Stays empty when the shell does not keep the created date apart.
  if (shell.KeepsCreatedApart()) texts.created_kept_hint = ToQString(m.MSG_GLCreatedKeptHint);
  LoadPropertyTab(tab, fields, texts);
}

void TMN_Form::LoadReportControls() {
  RS_Progress->clear();
  RS_Current->clear();
  RS_OtherDetail->setChecked(root_.Settings.OtherDetail);
  RS_OtherDetail->setToolTip(ToQString(Messages().MSG_GLDetailedHint));
}

void TMN_Form::LoadSettingsControls() {
  const TSettings& s = root_.Settings;
  GS_FileSave->setChecked(s.FileSave);
  GS_FolderSave->setChecked(s.FolderSave);
  GS_OtherIcon->setChecked(s.OtherIcon);
  GS_OtherCurrent->setChecked(s.OtherCurrent);
  GS_OtherSaved->setChecked(s.OtherSaved);
  GS_OtherReport->setChecked(s.OtherReport);
  GS_OtherConfirm->setChecked(s.OtherConfirm);
}

// Both tabs get the same sender, as a toggle button switches the mode of its row while the tab is
// stored. Null stores the values alone. The simulation box is not covered here;
// DetectControlChanges copies it.
void TMN_Form::StoreAllControls(QObject* sender) {
  if (!filled_) return;
  StoreFileControls(sender);
  StoreFolderControls(sender);
  StoreReportControls();
  StoreSettingsControls();
}

void TMN_Form::StoreFileControls(QObject* sender) {
  StorePropertyTab(file_, FieldsOf(root_.Files), sender);
}

void TMN_Form::StoreFolderControls(QObject* sender) {
  StorePropertyTab(folder_, FieldsOf(root_.Folders), sender);
}

void TMN_Form::StoreReportControls() { root_.Settings.OtherDetail = RS_OtherDetail->isChecked(); }

void TMN_Form::StoreSettingsControls() {
  TSettings& s = root_.Settings;
  s.FileSave = GS_FileSave->isChecked();
  s.FolderSave = GS_FolderSave->isChecked();
  s.OtherIcon = GS_OtherIcon->isChecked();
  s.OtherCurrent = GS_OtherCurrent->isChecked();
  s.OtherSaved = GS_OtherSaved->isChecked();
  s.OtherReport = GS_OtherReport->isChecked();
  s.OtherConfirm = GS_OtherConfirm->isChecked();
}

// The button on a tab fetches the values of the other tab: pressed on the folder tab, it copies
// from file to folder.
void TMN_Form::CopyAttributes(QObject* button) {
  CopyBetweenTabs(button, button == folder_.but_attributes, CopyAttributeStates);
}

void TMN_Form::CopyDateTime(QObject* button) {
  CopyBetweenTabs(button, button == folder_.but_date_time, CopyDateTimeSettings);
}

// The source tab is stored before the copy and the target after it, so the records of both agree
// with their controls when UpdateControls reads them. The copy function works on controls alone,
// which is why the second store is needed.
void TMN_Form::CopyBetweenTabs(QObject* button, bool to_folder, TabCopy copy) {
  if (!filled_) return;
  if (to_folder) {
    StoreFileControls(button);
    copy(file_, folder_);
    StoreFolderControls(button);
  } else {
    StoreFolderControls(button);
    copy(folder_, file_);
    StoreFileControls(button);
  }
  // Set here because this path does not go through DetectControlChanges; it is what enables Apply.
  root_.Run.Changed = true;
  UpdateControls(true);
}

void TMN_Form::GS_ButFileSaveClick() {
  SaveGroup(&TMN_Form::StoreFileControls, &TData::WriteFileConfig);
}

void TMN_Form::GS_ButFolderSaveClick() {
  SaveGroup(&TMN_Form::StoreFolderControls, &TData::WriteFolderConfig);
}

// A Save button writes its group and the program settings at once, whatever the boxes say.
void TMN_Form::SaveGroup(void (TMN_Form::*store)(QObject*),
                         void (TData::*write)(platform::Registry&)) {
  // Before the fill the boxes show their designed state, and saving would overwrite the stored
  // settings with it.
  if (!filled_) return;
  const auto registry = platform::OpenUserRegistry();
  (this->*store)(sender());
  (root_.*write)(*registry);
  // The boxes are read into the records first, since WriteSettingsConfig writes from the records.
  StoreSettingsControls();
  root_.WriteSettingsConfig(*registry);
}

// The hint is made anew on each mouse move, so it shows the total size the shell has at that
// moment.
void TMN_Form::FI_SelectedMouseMove() {
  const MessageTexts& m = Messages();
  const SizeWords words{ToQString(m.MSG_GLByteSizeHint), ToQString(m.MSG_GLKbyteSizeHint),
                        ToQString(m.MSG_GLMbyteSizeHint), ToQString(m.MSG_GLGbyteSizeHint)};
  file_.selected->setToolTip(SizeHintText(root_.Shell.TotalSize(), words));
  file_.selected->setLastingHint(true);
}

}  // namespace stampwise::ui
