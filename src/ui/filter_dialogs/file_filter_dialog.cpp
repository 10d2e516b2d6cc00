/*
 * Edits the file filter in data_.Files.Filter, adding a size group and the extension grouping box
 * to the shared date, attribute and name controls. FilterDialog drives it: showing the dialog
 * calls Fill and then ApplyEnablingRules, a watched change runs the rules again, and OK calls
 * Validate and then Store. The record keeps its old values until Validate has passed, and Store
 * relies on that check for the size texts.
 */
#include "ui/filter_dialogs/file_filter_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "lang/messages.h"
#include "model/choice_lists.h"
#include "shell/global_data.h"
#include "ui/widgets/code_combo_box.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/qt_text.h"

namespace stampwise::ui {
namespace {

// Code of the SizeFilterList choice that takes two bounds. It must match the code in that list, or
// the upper box stays disabled and the minimum/maximum check is skipped.
constexpr std::int32_t kSizeBetween = 70;

// The values follow the member order of Captions, so reordering that struct would swap texts
// unnoticed.
FilterDialog::Captions FileCaptions() {
  return {QStringLiteral("FIF_"),
          QStringLiteral("Configure File Filter"),
          QStringLiteral("Filenames"),
          QStringLiteral("Use filenames"),
          QStringLiteral("&Include all files, except"),
          QStringLiteral("&Exclude all files, except"),
          true};
}

// A size box's text as a 32-bit signed number.
std::optional<std::int32_t> SizeValue(const QLineEdit& box) {
  // toInt clears ok for empty text, stray characters and numbers beyond 32 bits: " 12 " gives 12,
  // while "" and "2147483648" give nullopt.
  bool ok = false;
  const int value = box.text().trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

TFIF_Form::TFIF_Form(TData& records, QWidget* parent)
    : FilterDialog(records, FileCaptions(), parent) {
  // Created without a parent; Arrange puts the group in the page's layout, which takes it over.
  auto* size_group = new QGroupBox;
  size_group->setObjectName(QStringLiteral("FIF_GBSize"));
  size_ = new QCheckBox(QStringLiteral("Use size"));
  size_->setObjectName(QStringLiteral("FIF_Size"));
  size_list_ = new CodeComboBox;
  size_list_->setObjectName(QStringLiteral("FIF_SizeList"));
  size_list_->setEntries(Choices().SizeFilterList);
  size_min_ = new QLineEdit(QStringLiteral("0"));
  size_min_->setObjectName(QStringLiteral("FIF_SizeMin"));
  size_and_ = new QLabel(QStringLiteral("and"));
  size_and_->setObjectName(QStringLiteral("FIF_LSizeAnd"));
  size_max_ = new QLineEdit(QStringLiteral("0"));
  size_max_->setObjectName(QStringLiteral("FIF_SizeMax"));
  unit_list_ = new CodeComboBox;
  unit_list_->setObjectName(QStringLiteral("FIF_UnitList"));
  unit_list_->setEntries(Choices().SizeUnitList);
  auto* size_layout = new QGridLayout(size_group);
  size_layout->addWidget(size_, 0, 0, 1, 4);
  size_layout->addWidget(size_list_, 1, 0, 1, 4);
  size_layout->addWidget(size_min_, 2, 0);
  size_layout->addWidget(size_and_, 2, 1);
  size_layout->addWidget(size_max_, 2, 2);
  size_layout->addWidget(unit_list_, 2, 3);

  name_group_ = new QCheckBox(QStringLiteral("Group file extensions (Drag and Drop)"));
  name_group_->setObjectName(QStringLiteral("FIF_NameGroup"));

  Arrange(size_group, name_group_);

  WatchChanges(size_, &QCheckBox::toggled);
  WatchChanges(size_list_, &CodeComboBox::changed);
  WatchChanges(unit_list_, &CodeComboBox::changed);
  WatchChanges(size_min_, &QLineEdit::textChanged);
  WatchChanges(size_max_, &QLineEdit::textChanged);
  WatchChanges(name_group_, &QCheckBox::toggled);
}

void TFIF_Form::ApplyEnablingRules() {
  ApplyCommonRules();
  const bool sizes = size_->isChecked();
  size_list_->setEnabled(sizes);
  size_min_->setEnabled(sizes);
  unit_list_->setEnabled(sizes);
  // The upper bound needs both the size box and the range choice; the lower bound needs just the
  // box.
  const bool range = sizes && size_list_->selectedCode() == kSizeBetween;
  size_and_->setEnabled(range);
  size_max_->setEnabled(range);
}

void TFIF_Form::Fill() {
  const TFileFilter& filter = data_.Files.Filter;
  FillCommon(filter);
  size_->setChecked(filter.Size);
  size_list_->selectCode(static_cast<std::int32_t>(filter.SizeList));
  unit_list_->selectCode(static_cast<std::int32_t>(filter.UnitList));
  // A negative size entered earlier is kept as its bit pattern; show it as entered.
  size_min_->setText(QString::number(static_cast<std::int32_t>(filter.SizeMin)));
  size_max_->setText(QString::number(static_cast<std::int32_t>(filter.SizeMax)));
  name_group_->setChecked(filter.NameGroup);
}

bool TFIF_Form::Validate() {
  // Both texts must be numbers even with the size box off, because Store writes them in either
  // case.
  const auto minimum = SizeValue(*size_min_);
  const auto maximum = SizeValue(*size_max_);
  if (!minimum || !maximum) {
    ShowInformationBox(this, ToQString(Messages().MSG_GLNumerical));
    return false;
  }
  // The first check that fails shows its message and ends the validation, so one OK click brings
  // up at most one box.
  if (!ValidateDates()) return false;
  // Both bounds share one unit box, so the bare numbers can be compared. Equal bounds pass: 5 to 5
  // is accepted, 6 to 5 is not.
  if (size_->isChecked() && size_list_->selectedCode() == kSizeBetween && *maximum < *minimum) {
    ShowInformationBox(this, ToQString(Messages().MSG_GLSizeMinMax));
    return false;
  }
  return ValidateExceptions(Messages().MSG_FIExcludeAll);
}

void TFIF_Form::Store() {
  TFileFilter& filter = data_.Files.Filter;
  StoreCommon(filter);
  filter.Size = size_->isChecked();
  filter.SizeList = static_cast<std::uint32_t>(size_list_->selectedCode());
  filter.UnitList = static_cast<std::uint32_t>(unit_list_->selectedCode());
  // A negative entry wraps: -1 is stored as 4294967295, and the cast in Fill turns it back into
  // -1. The fallback 0 is not reached after a successful Validate.
  filter.SizeMin = static_cast<std::uint32_t>(SizeValue(*size_min_).value_or(0));
  filter.SizeMax = static_cast<std::uint32_t>(SizeValue(*size_max_).value_or(0));
  filter.NameGroup = name_group_->isChecked();
}

// Reads the grouping box at the moment of the drop, so entries already in the list keep their form
// when the box is switched.
std::u16string TFIF_Form::DropEntry(const std::u16string& path, bool is_folder) const {
  return FileDropEntry(path, is_folder, name_group_->isChecked());
}

std::u16string& TFIF_Form::StoredPlacement() { return data_.Settings.PosFIF; }

}  // namespace stampwise::ui
