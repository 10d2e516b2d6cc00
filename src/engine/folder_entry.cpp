/*
 * Opens the folder above an open folder by path, describes the folder's own entry there, and
 * accepts that entry only when its identity is the open folder's. FolderAbove tries the parent
 * kept from its last call first and falls back to the full lookup, which refills what it keeps.
 */
#include "engine/folder_entry.h"

#include "platform/paths.h"

namespace stampwise {

platform::Result<FolderAsEntry> FolderAsEntryOf(const platform::Folder& folder) {
  const std::u16string path = platform::ExcludeTrailingDelimiter(folder.Path());
  const std::u16string name = platform::NamePart(path);
  if (name.empty() || platform::IsDriveRoot(path)) {
    return make_error_code(std::errc::no_such_file_or_directory);
  }
  auto above = platform::Folder::Open(platform::ContainingFolder(path));
  if (!above.ok()) return above.error();
  auto entry = above->Describe(name);
  if (!entry.ok()) return entry.error();
  if (entry->identity != folder.Identity()) return platform::FileError::ReplacedSinceRun;
  return FolderAsEntry{std::move(*above), std::move(*entry)};
}

platform::Result<FolderAsEntry> FolderAbove::Of(const platform::Folder& folder) {
  if (last_ && last_->entry.identity == folder.Identity()) {
    // Described afresh by the kept name; if that fails or finds another item, the lookup by path
    // below decides.
    auto entry = last_->above.Describe(last_->entry.name);
    if (entry.ok() && entry->identity == folder.Identity()) {
      last_->entry = std::move(*entry);
      return *last_;
    }
  }
  auto found = FolderAsEntryOf(folder);
  if (!found.ok()) {
    last_.reset();
    return found.error();
  }
  last_ = *found;
  return found;
}

}  // namespace stampwise
