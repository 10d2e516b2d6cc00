/*
 * Edits the folder filter in data_.Folders.Filter using only the shared controls. Each override
 * passes the folder record, message or drop rule to a FilterDialog helper, and the base class
 * decides when it is called.
 */
#include "ui/filter_dialogs/folder_filter_dialog.h"

#include "lang/messages.h"
#include "shell/global_data.h"

namespace stampwise::ui {
namespace {

FilterDialog::Captions FolderCaptions() {
  return {QStringLiteral("FOF_"),
          QStringLiteral("Configure Folder Filter"),
          QStringLiteral("Foldernames"),
          QStringLiteral("Use foldernames"),
          QStringLiteral("Include all folders, except"),
          QStringLiteral("Exclude all folders, except"),
          false};
}

}  // namespace

TFOF_Form::TFOF_Form(TData& records, QWidget* parent)
    : FilterDialog(records, FolderCaptions(), parent) {
  // No size group and no box under the list, but the call is still needed to lay out the shared
  // controls.
  Arrange(nullptr, nullptr);
}

void TFOF_Form::ApplyEnablingRules() { ApplyCommonRules(); }

void TFOF_Form::Fill() { FillCommon(data_.Folders.Filter); }

bool TFOF_Form::Validate() {
  // The dates come first; if they fail, && skips the list check and its message.
  return ValidateDates() && ValidateExceptions(Messages().MSG_FOExcludeAll);
}

void TFOF_Form::Store() { StoreCommon(data_.Folders.Filter); }

std::u16string TFOF_Form::DropEntry(const std::u16string& path, bool is_folder) const {
  return FolderDropEntry(path, is_folder);
}

std::u16string& TFOF_Form::StoredPlacement() { return data_.Settings.PosFOF; }

}  // namespace stampwise::ui
