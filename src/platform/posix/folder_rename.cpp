#include <errno.h>
#include <fcntl.h>

#include <optional>
#include <random>
#include <string>

#include "platform/case_mapping.h"
#include "platform/folder.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/intent_recovery.h"
#include "platform/posix/native_path.h"
#include "platform/posix/open_item.h"
#include "platform/posix/rename_no_replace.h"
#include "platform/posix/test_hooks.h"

namespace stampwise::platform {

namespace {

constexpr int kTemporaryNameAttempts = 16;

bool SameApartFromCase(std::u16string_view a, std::u16string_view b) {
  return ToUpperCase(a) == ToUpperCase(b) || ToLowerCase(a) == ToLowerCase(b);
}

// Whether two spellings reach the same item: the volume folds case.
bool SameEntry(int dir_fd, const std::string& a, const std::string& b) {
  const auto first = posix::StatEntry(dir_fd, a.c_str());
  const auto second = posix::StatEntry(dir_fd, b.c_str());
  return first && second && posix::IdentityOf(*first) == posix::IdentityOf(*second);
}

// A volume that folds case sees the new spelling as the entry itself, and a rename between two
// names of one entry does nothing; going through a fresh name in the same folder changes it.
// The step is noted first, so that a run killed between the two renames is finished (or undone)
// at the next start.
Status RenameThroughTemporary(int dir_fd, const std::string& from, const std::string& to,
                              const FileIdentity& item) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    const std::string temporary = ".stampwise-rename-" + std::to_string(random());
    const auto intent = posix::NoteRename(dir_fd, from, to, temporary, item);
    if (!intent.ok()) return intent.error();
    const int first = posix::RenameNoReplace(dir_fd, from.c_str(), dir_fd, temporary.c_str());
    if (first == EEXIST) continue;
    if (first != 0) return posix::ErrorOf(first);
    if (posix::test_hooks::between_rename_steps) posix::test_hooks::between_rename_steps();
    const int second = posix::RenameNoReplace(dir_fd, temporary.c_str(), dir_fd, to.c_str());
    if (second == 0) return {};
    (void)posix::RenameNoReplace(dir_fd, temporary.c_str(), dir_fd, from.c_str());
    return posix::ErrorOf(second);
  }
  return posix::ErrorOf(EEXIST);
}

// The rename itself, once the entry is known to be the item.
Status RenameEntry(int dir_fd, const std::string& from, const std::string& to,
                   std::u16string_view new_name, const FileIdentity& item) {
  if (from == to) {
    // A volume that folds case may list a name in a case it does not store (lowntfs-3g with
    // ignore_case lists every name in lower case): only a rename through a free name is sure to
    // leave the stored name as asked there. Elsewhere the name already is as asked.
    std::u16string other = ToUpperCase(new_name);
    if (other == new_name) other = ToLowerCase(new_name);
    const auto other_native = posix::SystemPath(other);
    if (other == new_name || !SameEntry(dir_fd, from, *other_native)) return {};
    return RenameThroughTemporary(dir_fd, from, to, item);
  }
  const int renamed = posix::RenameNoReplace(dir_fd, from.c_str(), dir_fd, to.c_str());
  if (renamed == 0) return {};
  if (renamed != EEXIST || !SameEntry(dir_fd, from, to)) return posix::ErrorOf(renamed);
  return RenameThroughTemporary(dir_fd, from, to, item);
}

}  // namespace

Status Folder::Rename(const DirectoryEntry& item, std::u16string_view new_name) const {
  if (!SameApartFromCase(item.name, new_name)) return FileError::NotSameApartFromCase;
  const auto from = posix::SystemPath(item.name);
  const auto to = posix::SystemPath(new_name);
  if (!from || !to || to->find('/') != std::string::npos) return FileError::NameNotRepresentable;
  const int dir_fd = state_->fd.get();
  if (const Status same = posix::CheckIdentity(dir_fd, from->c_str(), item.identity); !same.ok()) {
    return same;
  }
  // A name the folder's .hidden lists keeps its line under the new name. The new list is ready
  // before the rename, so that it cannot fail after it.
  std::optional<posix::PendingHiddenList> list;
  if (*from != *to && state_->hidden_list.Names(dir_fd)->contains(*from)) {
    auto prepared =
        state_->hidden_list.Prepare(*this, {posix::HiddenListEdit::Kind::Rename, *from, *to});
    if (!prepared.ok()) return prepared.error();
    list.emplace(std::move(*prepared));
  }
  if (const Status renamed = RenameEntry(dir_fd, *from, *to, new_name, item.identity);
      !renamed.ok()) {
    return renamed;
  }
  return list ? list->Commit() : Status();
}

}  // namespace stampwise::platform
