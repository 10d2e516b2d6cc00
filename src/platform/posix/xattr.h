#pragma once
// Reading and writing one extended attribute of an item, never through a link.
#include <cstdint>
#include <string>
#include <vector>

namespace stampwise::platform::posix {

// Where the attribute is: an open file; or a path to follow (the /proc/self/fd/N of a path-only
// descriptor, which leads to the item itself); or a name in an open folder (dir_fd), read with
// getxattrat where the system has it (Linux 6.13) and else through a path-only descriptor.
struct XattrTarget {
  int fd = -1;
  const char* proc_path = nullptr;
  int dir_fd = -1;
  const char* name_in_dir = nullptr;
};

enum class XattrStatus { Found, Missing, Unsupported, Failed };

struct XattrValue {
  XattrStatus status = XattrStatus::Failed;
  std::vector<std::uint8_t> bytes;
  int error = 0;  // the errno of a failed read
};

XattrValue ReadXattr(XattrTarget target, const char* name);

// Returns 0 or the errno of the failure. Only an open file or a proc path.
int WriteXattr(XattrTarget target, const char* name, const std::vector<std::uint8_t>& bytes);

// Removes the attribute; 0 (also when it was not there) or the errno. Only an open file or a
// proc path.
int RemoveXattr(XattrTarget target, const char* name);
// The names of every extended attribute of an open file; false when they cannot be listed.
bool ListXattrs(int fd, std::vector<std::string>& names);

// "/proc/self/fd/N": the item a descriptor holds, as a path the system can follow.
std::string ProcPath(int fd);

}  // namespace stampwise::platform::posix
