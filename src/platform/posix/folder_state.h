#pragma once
// What the POSIX backend keeps inside Folder, File and ReplacementFile.
#include <memory>
#include <optional>
#include <string>

#include "platform/backend_access.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/intent.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/folder_hidden_list.h"
#include "platform/posix/unique_fd.h"
#include "platform/replacement_file.h"

namespace stampwise::platform {

struct Folder::State {
  posix::UniqueFd fd;
  std::u16string path;  // as reached, with a trailing delimiter
  FileIdentity identity;
  posix::FolderHiddenList hidden_list;  // its .hidden
};

struct File::State {
  posix::UniqueFd fd;
  FileAccess access = FileAccess::Read;  // as opened
  std::optional<Folder> folder;          // where the file lives, for its journal
  std::string name;                      // its name there
  posix::EntryStatus status;             // as opened
  ContentsWatch watch;
};

struct ReplacementFile::State {
  Folder folder;
  posix::UniqueFd fd;
  std::string temporary_name;
  std::string target_name;
  std::uint64_t size = 0;
  bool committed = false;
  std::optional<HeldIntent> intent;  // dropped after the destructor removed the temporary name
};

namespace posix {

inline FileIdentity IdentityOf(const EntryStatus& status) { return {status.device, status.inode}; }

}  // namespace posix

}  // namespace stampwise::platform
