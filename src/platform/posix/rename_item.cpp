#include <errno.h>
#include <fcntl.h>
#include <stdio.h>

#include <random>
#include <string>

#include "platform/case_mapping.h"
#include "platform/file_system.h"
#include "platform/posix/entry_status.h"
#include "platform/posix/native_path.h"

namespace stampwise::platform {

namespace {

bool SameEntry(const posix::EntryStatus& a, const posix::EntryStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  // Some volumes (FUSE ones among them) do not take the flag: look first, then rename.
  if (posix::StatEntry(AT_FDCWD, to.c_str())) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool SameApartFromCase(const std::u16string& a, const std::u16string& b) {
  return ToUpperCase(a) == ToUpperCase(b) || ToLowerCase(a) == ToLowerCase(b);
}

// A volume that folds case sees the new spelling as the entry itself, and a rename between two
// names of one entry does nothing; going through a fresh name in the same folder changes it.
bool RenameThroughTemporary(const std::string& from, const std::string& to) {
  const std::size_t slash = from.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : from.substr(0, slash + 1);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string temporary = folder + ".stampwise-rename-" + std::to_string(random());
    if (!RenameNoReplace(from, temporary)) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (RenameNoReplace(temporary, to)) return true;
    const int error = errno;
    RenameNoReplace(temporary, from);
    errno = error;
    return false;
  }
  return false;
}

}  // namespace

bool RenameItem(const std::u16string& old_path, const std::u16string& new_path) {
  if (old_path == new_path) return true;
  if (!SameApartFromCase(old_path, new_path)) return false;
  const auto system_from = posix::SystemPath(old_path);
  const auto system_to = posix::SystemPath(new_path);
  if (!system_from || !system_to) return false;
  const std::string& from = *system_from;
  const std::string& to = *system_to;
  if (RenameNoReplace(from, to)) return true;
  if (errno != EEXIST) return false;
  const auto old_status = posix::StatEntry(AT_FDCWD, from.c_str());
  const auto new_status = posix::StatEntry(AT_FDCWD, to.c_str());
  if (!old_status || !new_status || !SameEntry(*old_status, *new_status)) return false;
  return RenameThroughTemporary(from, to);
}

}  // namespace stampwise::platform
