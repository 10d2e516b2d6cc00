#pragma once
// renameat2 with RENAME_NOREPLACE, and on volumes that do not take the flag (FUSE ones among
// them) a look first: another entry is never replaced.
namespace stampwise::platform::posix {

// 0 or the errno (EEXIST when the new name is taken).
int RenameNoReplace(int from_dir, const char* from, int to_dir, const char* to);

}  // namespace stampwise::platform::posix
