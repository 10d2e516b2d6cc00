#include "platform/posix/xattr.h"

#include <errno.h>
#include <sys/xattr.h>

namespace stampwise::platform::posix {

namespace {

ssize_t Get(XattrTarget target, const char* name, void* buffer, std::size_t size) {
  return target.fd >= 0 ? ::fgetxattr(target.fd, name, buffer, size)
                        : ::lgetxattr(target.path, name, buffer, size);
}

XattrStatus StatusOfError(int error) {
  if (error == ENODATA) return XattrStatus::Missing;
  if (error == ENOTSUP || error == EOPNOTSUPP) return XattrStatus::Unsupported;
  return XattrStatus::Failed;
}

}  // namespace

XattrValue ReadXattr(XattrTarget target, const char* name) {
  // Most values we read are small: one call usually does it.
  XattrValue value;
  value.bytes.resize(256);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t got = Get(target, name, value.bytes.data(), value.bytes.size());
    if (got >= 0) {
      value.bytes.resize(static_cast<std::size_t>(got));
      value.status = XattrStatus::Found;
      return value;
    }
    if (errno != ERANGE) {
      value.status = StatusOfError(errno);
      value.bytes.clear();
      return value;
    }
    const ssize_t needed = Get(target, name, nullptr, 0);
    if (needed < 0) break;
    value.bytes.resize(static_cast<std::size_t>(needed) + 1);
  }
  value.bytes.clear();
  value.status = XattrStatus::Failed;
  return value;
}

int WriteXattr(XattrTarget target, const char* name, const std::vector<std::uint8_t>& bytes) {
  const int result = target.fd >= 0
                         ? ::fsetxattr(target.fd, name, bytes.data(), bytes.size(), 0)
                         : ::lsetxattr(target.path, name, bytes.data(), bytes.size(), 0);
  return result == 0 ? 0 : errno;
}

bool ListXattrs(int fd, std::vector<std::string>& names) {
  names.clear();
  std::vector<char> buffer;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t needed = ::flistxattr(fd, nullptr, 0);
    if (needed < 0) return errno == ENOTSUP || errno == EOPNOTSUPP;
    if (needed == 0) return true;
    buffer.resize(static_cast<std::size_t>(needed));
    const ssize_t got = ::flistxattr(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::string name(buffer.data() + at);
      at += name.size() + 1;
      if (!name.empty()) names.push_back(name);
    }
    return true;
  }
  return false;
}

}  // namespace stampwise::platform::posix
