#pragma once
// Reading and writing one extended attribute of an open file or, without following a link, of
// a path.
#include <cstdint>
#include <string>
#include <vector>

namespace stampwise::platform::posix {

// An open descriptor when there is one, else a path that is not followed when it is a link.
// A path may also be given as a name in an open folder (dir_fd), which spares the system the
// walk of the whole path where it can read attributes that way (getxattrat, Linux 6.13).
struct XattrTarget {
  int fd = -1;
  const char* path = nullptr;
  int dir_fd = -1;
  const char* name_in_dir = nullptr;
};

enum class XattrStatus { Found, Missing, Unsupported, Failed };

struct XattrValue {
  XattrStatus status = XattrStatus::Failed;
  std::vector<std::uint8_t> bytes;
};

XattrValue ReadXattr(XattrTarget target, const char* name);

// Returns 0 or the errno of the failure.
int WriteXattr(XattrTarget target, const char* name, const std::vector<std::uint8_t>& bytes);

// The names of every extended attribute of an open file; false when they cannot be listed.
bool ListXattrs(int fd, std::vector<std::string>& names);

}  // namespace stampwise::platform::posix
