/*
 * Builds and runs the part that the file and folder filter dialogs have in common. The constructor
 * creates and wires the controls, and the derived constructor must then call Arrange to put them
 * on the pages. Each show refills the controls from the record through the derived Fill;
 * FInitFinished keeps that filling from counting as a user change. OK passes through Validate,
 * Store and accept, while Cancel goes to reject; both end in done, which saves the window
 * placement.
 */
#include "ui/filter_dialogs/filter_dialog_common.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "lang/messages.h"
#include "model/choice_lists.h"
#include "platform/calendar.h"
#include "platform/paths.h"
#include "shell/global_data.h"
#include "ui/filter_dialogs/exception_list.h"
#include "ui/widgets/code_combo_box.h"
#include "ui/widgets/date_time_picker.h"
#include "ui/widgets/dialog_common.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/page_control.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/tri_state_check_box.h"

namespace stampwise::ui {
namespace {

// The range choices: "Created between", "Modified between", "Accessed between".
bool IsDateRange(std::int32_t code) {
  // Enabling and ValidateDates both ask this function, so the second date is checked in just those
  // cases where it can be edited.
  return code == CodeOf(DateFilter::CreatedBetween) ||
         code == CodeOf(DateFilter::ModifiedBetween) || code == CodeOf(DateFilter::AccessedBetween);
}

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression.
template <typename Widget>
Widget* Named(Widget* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

// A folder first gets a trailing delimiter, which leaves its name part empty instead of making its
// last folder the name. C:\Photos\a.jpg stays as it is, or becomes C:\Photos\*.jpg with grouping.
std::u16string FileDropEntry(const std::u16string& path, bool is_folder, bool group_extensions) {
  const std::u16string item = is_folder ? platform::IncludeTrailingDelimiter(path) : path;
  std::u16string name = platform::NamePart(item);
  if (group_extensions) {
    name = u"*" + platform::ExtensionPart(name);
  } else if (name.empty()) {
    // Reached with grouping off: the folder C:\Photos becomes C:\Photos\*.*.
    name = u"*.*";
  }
  return platform::IncludeTrailingDelimiter(platform::DirectoryPart(item)) + name;
}

// The result carries no trailing delimiter: dropping C:\Photos or C:\Photos\a.jpg gives C:\Photos
// in both cases.
std::u16string FolderDropEntry(const std::u16string& path, bool is_folder) {
  if (is_folder) return platform::ExcludeTrailingDelimiter(path);
  return platform::ExcludeTrailingDelimiter(platform::DirectoryPart(path));
}

// Creates the controls under names made from the prefix, such as FIF_DTList. The groups and name
// controls have no parent until Arrange adds them to the page layouts.
FilterDialog::FilterDialog(TData& records, const Captions& captions, QWidget* parent)
    : QDialog(parent), data_(records) {
  const QString& p = captions.prefix;
  setObjectName(p + QStringLiteral("Form"));
  setWindowTitle(captions.title);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  selector_ = Named(new PageControl(this), p + QStringLiteral("Selector"));
  attributes_page_ =
      selector_->addNamedPage(p + QStringLiteral("TSAttributes"), QStringLiteral("Attributes"));
  names_page_ = selector_->addNamedPage(p + QStringLiteral("TSNames"), captions.names_tab);

  date_group_ = Named(new QGroupBox, p + QStringLiteral("GBDateTime"));
  dt_ = Named(new QCheckBox(QStringLiteral("Use date and time")), p + QStringLiteral("DT"));
  dt_list_ = Named(new CodeComboBox, p + QStringLiteral("DTList"));
  dt_date_min_ =
      Named(new DateTimePicker(DateTimePicker::Kind::Date, false), p + QStringLiteral("DTDateMin"));
  dt_time_min_ =
      Named(new DateTimePicker(DateTimePicker::Kind::Time, false), p + QStringLiteral("DTTimeMin"));
  dt_and_ = Named(new QLabel(QStringLiteral("and")), p + QStringLiteral("LDTAnd"));
  dt_date_max_ =
      Named(new DateTimePicker(DateTimePicker::Kind::Date, false), p + QStringLiteral("DTDateMax"));
  dt_time_max_ =
      Named(new DateTimePicker(DateTimePicker::Kind::Time, false), p + QStringLiteral("DTTimeMax"));
  auto* date_layout = new QGridLayout(date_group_);
  date_layout->addWidget(dt_, 0, 0, 1, 2);
  date_layout->addWidget(dt_list_, 1, 0, 1, 2);
  date_layout->addWidget(dt_date_min_, 2, 0);
  date_layout->addWidget(dt_time_min_, 2, 1);
  date_layout->addWidget(dt_and_, 3, 0, 1, 2, Qt::AlignHCenter);
  date_layout->addWidget(dt_date_max_, 4, 0);
  date_layout->addWidget(dt_time_max_, 4, 1);

  attribute_group_ = Named(new QGroupBox, p + QStringLiteral("GBAttributes"));
  attribute_ =
      Named(new QCheckBox(QStringLiteral("Use attributes")), p + QStringLiteral("Attribute"));
  readonly_ =
      Named(new TriStateCheckBox(QStringLiteral("Read-only")), p + QStringLiteral("ReadOnly"));
  hidden_ = Named(new TriStateCheckBox(QStringLiteral("Hidden")), p + QStringLiteral("Hidden"));
  archive_ = Named(new TriStateCheckBox(QStringLiteral("Archive")), p + QStringLiteral("Archive"));
  system_ = Named(new TriStateCheckBox(QStringLiteral("System")), p + QStringLiteral("System"));
  compress_ =
      Named(new TriStateCheckBox(QStringLiteral("Compress")), p + QStringLiteral("Compress"));
  index_ = Named(new TriStateCheckBox(QStringLiteral("Index")), p + QStringLiteral("Index"));
  auto* attribute_layout = new QGridLayout(attribute_group_);
  attribute_layout->addWidget(attribute_, 0, 0, 1, 3);
  attribute_layout->addWidget(readonly_, 1, 0);
  attribute_layout->addWidget(hidden_, 1, 1);
  attribute_layout->addWidget(archive_, 1, 2);
  attribute_layout->addWidget(system_, 2, 0);
  attribute_layout->addWidget(compress_, 2, 1);
  attribute_layout->addWidget(index_, 2, 2);
  // Columns of equal width, as on the main window, whatever the length of the captions.
  for (int column = 0; column < 3; ++column) attribute_layout->setColumnStretch(column, 1);

  name_ = Named(new QCheckBox(captions.use_names), p + QStringLiteral("Name"));
  name_include_ = Named(new QRadioButton(captions.include), p + QStringLiteral("NameInclude"));
  name_exclude_ = Named(new QRadioButton(captions.exclude), p + QStringLiteral("NameExclude"));
  name_list_ = new ExceptionList(p, captions.marked_menu, ToQString(Messages().MSG_GLListItem));

  ok_ = Named(new QPushButton(QStringLiteral("OK"), this), p + QStringLiteral("ButOK"));
  cancel_ = Named(new QPushButton(QStringLiteral("Cancel"), this), p + QStringLiteral("ButCancel"));
  // Push buttons in a QDialog are auto-default unless told otherwise; without these two calls,
  // Enter in an edit field could press one of them.
  ok_->setAutoDefault(false);
  cancel_->setAutoDefault(false);

  // Filled before its change signal is connected below.
  dt_list_->setEntries(Choices().DateFilterList);

  WatchChanges(dt_, &QCheckBox::toggled);
  WatchChanges(dt_list_, &CodeComboBox::changed);
  for (DateTimePicker* picker : {dt_date_min_, dt_time_min_, dt_date_max_, dt_time_max_}) {
    WatchChanges(picker, &DateTimePicker::changed);
  }
  WatchChanges(attribute_, &QCheckBox::toggled);
  for (TriStateCheckBox* box : {readonly_, hidden_, archive_, system_, compress_, index_}) {
    // stateChanged is needed here: a step between partly checked and checked leaves isChecked()
    // true, so toggled would not fire.
    WatchChanges(box, &QCheckBox::stateChanged);
  }
  WatchChanges(name_, &QCheckBox::toggled);
  // Watching one radio button is enough, since the two exclude each other and a switch toggles
  // both.
  WatchChanges(name_include_, &QRadioButton::toggled);
  connect(name_list_, &ExceptionList::pathsDropped, this, &FilterDialog::OnPathsDropped);
  connect(ok_, &QPushButton::clicked, this, &FilterDialog::OKClick);
  // Escape and the close box reach reject() as well.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// To be called once, from the derived constructor: a widget takes only one layout, and adding the
// controls to the layouts gives them their parents. A null argument leaves its place out.
void FilterDialog::Arrange(QWidget* size_group, QWidget* under_list) {
  auto* attributes = new QVBoxLayout(attributes_page_);
  attributes->addWidget(date_group_);
  if (size_group != nullptr) attributes->addWidget(size_group);
  attributes->addWidget(attribute_group_);
  attributes->addStretch();

  auto* names = new QVBoxLayout(names_page_);
  names->addWidget(name_);
  names->addWidget(name_include_);
  names->addWidget(name_exclude_);
  names->addWidget(name_list_, 1);
  if (under_list != nullptr) names->addWidget(under_list);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(selector_);
  layout->addLayout(buttons);
  name_list_->setMinimumSize(360, 160);
}

// A template because the two filter records are separate types with equally named fields. Fills
// every shared control, enabled or not, so settings that are switched off are shown too.
template <typename Filter>
void FilterDialog::FillCommon(const Filter& filter) {
  dt_->setChecked(filter.DT);
  dt_list_->selectCode(static_cast<std::int32_t>(filter.DTList));
  dt_date_min_->setValue(filter.DTDateMin);
  dt_date_max_->setValue(filter.DTDateMax);
  dt_time_min_->setValue(filter.DTTimeMin);
  dt_time_max_->setValue(filter.DTTimeMax);
  attribute_->setChecked(filter.Attribute);
  readonly_->setState(filter.readonly);
  hidden_->setState(filter.Hidden);
  archive_->setState(filter.Archive);
  system_->setState(filter.System);
  compress_->setState(filter.Compress);
  index_->setState(filter.index);
  name_->setChecked(filter.name);
  // Both buttons are set because Qt ignores unchecking the checked button of an exclusive pair;
  // going from include to exclude takes effect through the second call.
  name_include_->setChecked(filter.NameInclude);
  name_exclude_->setChecked(!filter.NameInclude);
  // The dialog can be shown again, so items from the last showing must go first. AddItem, unlike
  // the drop handler's AddUnique, keeps stored duplicates.
  name_list_->clear();
  for (const std::u16string& text : filter.NameList) name_list_->AddItem(ToQString(text));
}

// Mirror of FillCommon: a field added to one belongs in the other, or the setting is lost between
// showings.
template <typename Filter>
void FilterDialog::StoreCommon(Filter& filter) const {
  filter.DT = dt_->isChecked();
  filter.DTList = static_cast<std::uint32_t>(dt_list_->selectedCode());
  // Date and time come from separate pickers, and each field keeps only its own part of the
  // picker's value.
  filter.DTDateMin = DatePart(dt_date_min_->value());
  filter.DTDateMax = DatePart(dt_date_max_->value());
  filter.DTTimeMin = TimePart(dt_time_min_->value());
  filter.DTTimeMax = TimePart(dt_time_max_->value());
  filter.Attribute = attribute_->isChecked();
  filter.readonly = readonly_->state();
  filter.Hidden = hidden_->state();
  filter.Archive = archive_->state();
  filter.System = system_->state();
  filter.Compress = compress_->state();
  filter.index = index_->state();
  filter.name = name_->isChecked();
  filter.NameInclude = name_include_->isChecked();
  filter.NameList.clear();
  for (const QString& text : name_list_->Texts()) {
    std::u16string entry = ToU16(text);
    if (!entry.empty() && platform::IsPathDelimiter(entry.back())) entry.pop_back();
    filter.NameList.push_back(std::move(entry));
  }
}

// The template bodies are in this source file, but the derived dialogs call them from others;
// without these instantiations the program would not link. A further filter type needs its own
// pair.
template void FilterDialog::FillCommon(const TFileFilter&);
template void FilterDialog::FillCommon(const TFolderFilter&);
template void FilterDialog::StoreCommon(TFileFilter&) const;
template void FilterDialog::StoreCommon(TFolderFilter&) const;

// Changes only what is enabled, never a value, so switching a group off and on again brings back
// its settings. The three "Use" boxes themselves are left alone.
void FilterDialog::ApplyCommonRules() {
  const bool dates = dt_->isChecked();
  const bool range = dates && IsDateRange(dt_list_->selectedCode());
  dt_list_->setEnabled(dates);
  dt_date_min_->setEnabled(dates);
  dt_time_min_->setEnabled(dates);
  dt_and_->setEnabled(range);
  dt_date_max_->setEnabled(range);
  dt_time_max_->setEnabled(range);

  const bool attributes = attribute_->isChecked();
  for (TriStateCheckBox* box : {readonly_, hidden_, archive_, system_}) box->setEnabled(attributes);
  // Compress and Index need an NTFS volume as well as the attribute box; the other four need just
  // the box.
  const bool ntfs = attributes && data_.Shell.IsNTFS();
  compress_->setEnabled(ntfs);
  index_->setEnabled(ntfs);

  const bool names = name_->isChecked();
  name_include_->setEnabled(names);
  name_exclude_->setEnabled(names);
  name_list_->setEnabled(names);
}

bool FilterDialog::ValidateDates() {
  // With dates off or a choice with a single date, the second date has no meaning and is not
  // compared.
  if (!dt_->isChecked() || !IsDateRange(dt_list_->selectedCode())) return true;
  // Compared as instants: before 1899-12-30 a later time of day is a smaller day count.
  const auto minimum =
      ToMilliseconds(CombineDayAndTime(dt_date_min_->value(), dt_time_min_->value()));
  const auto maximum =
      ToMilliseconds(CombineDayAndTime(dt_date_max_->value(), dt_time_max_->value()));
  // Equal instants pass. Day counts would mislead: -1.75 is 18:00 on 1899-12-29, yet it is smaller
  // than -1.25, which is 06:00 that day.
  if (minimum <= maximum) return true;
  ShowInformationBox(this, ToQString(Messages().MSG_GLDateMinMax));
  return false;
}

// Only the exclude choice needs an entry in the list; the caller supplies the message that fits
// files or folders.
bool FilterDialog::ValidateExceptions(const std::u16string& exclude_all_message) {
  if (!name_exclude_->isChecked() || name_list_->topLevelItemCount() > 0) return true;
  ShowInformationBox(this, ToQString(exclude_all_message));
  return false;
}

void FilterDialog::DetectControlChanges() {
  // Signals raised during construction or by Fill stop here. In the base constructor this also
  // keeps the pure virtual ApplyEnablingRules from being called.
  if (!FInitFinished) return;
  // Stays set until the next show, even if the user puts the old value back.
  FConfigChanged = true;
  ApplyEnablingRules();
}

void FilterDialog::showEvent(QShowEvent* event) {
  TranslateWindow(*this);
  // Cleared on each show, as it is still true from an earlier one and Fill would then count as a
  // change.
  FInitFinished = false;
  FConfigChanged = false;
  selector_->setActivePage(attributes_page_);
  Fill();
  // Must follow Fill, because the rules read the boxes that Fill sets.
  ApplyEnablingRules();
  FInitFinished = true;
  // Centred first, so that a stored placement, applied next, has the last word.
  CentreOver(*this, parentWidget());
  RestoreWindowPlacement(*this, StoredPlacement(), false);
  QDialog::showEvent(event);
}

// accept() and reject() both end here, so the placement is saved after Cancel too. It is read
// before QDialog::done hides the window.
void FilterDialog::done(int result) {
  StoredPlacement() = WindowPlacementText(*this, false);
  QDialog::done(result);
}

// A failed check leaves the dialog open with the entries as typed and the record untouched.
void FilterDialog::OKClick() {
  if (!Validate()) return;
  Store();
  // Only ever raised here: an OK without a noted change leaves an earlier true in place.
  if (FConfigChanged) data_.Run.Changed = true;
  accept();
}

void FilterDialog::OnPathsDropped(const QStringList& paths) {
  for (const QString& path : paths) {
    // isDir() asks the file system, and a path that no longer exists is treated as a file.
    // AddUnique skips an entry already listed, so several files that give the same entry add it
    // once.
    name_list_->AddUnique(ToQString(DropEntry(ToU16(path), QFileInfo(path).isDir())));
  }
}

}  // namespace stampwise::ui
