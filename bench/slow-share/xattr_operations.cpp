// Extended attributes, reached through /proc since an O_PATH descriptor takes no xattr calls;
// the /proc name of a link's descriptor stands for the link itself, not its target.
#include <sys/xattr.h>

#include <vector>

#include "share.h"

namespace stampwise::bench {

namespace {

// Answers with the size needed when the kernel gives no room, else with the bytes read.
template <typename ReadInto>
void ReplySized(fuse_req_t request, std::size_t size, ReadInto read_into) {
  std::vector<char> buffer(size);
  const ssize_t length = read_into(size == 0 ? nullptr : buffer.data(), size);
  if (length < 0) {
    fuse_reply_err(request, errno);
  } else if (size == 0) {
    fuse_reply_xattr(request, static_cast<std::size_t>(length));
  } else {
    fuse_reply_buf(request, buffer.data(), static_cast<std::size_t>(length));
  }
}

void GetXattr(fuse_req_t request, fuse_ino_t node, const char* name, std::size_t size) {
  Delay(request);
  const std::string path = ProcPath(InodeOf(request, node).fd.get());
  ReplySized(request, size, [&](char* bytes, std::size_t room) {
    return ::getxattr(path.c_str(), name, bytes, room);
  });
}

void ListXattrs(fuse_req_t request, fuse_ino_t node, std::size_t size) {
  Delay(request);
  const std::string path = ProcPath(InodeOf(request, node).fd.get());
  ReplySized(request, size,
             [&](char* bytes, std::size_t room) { return ::listxattr(path.c_str(), bytes, room); });
}

void SetXattr(fuse_req_t request, fuse_ino_t node, const char* name, const char* value,
              std::size_t size, int flags) {
  Delay(request);
  const std::string path = ProcPath(InodeOf(request, node).fd.get());
  ReplyResult(request, ::setxattr(path.c_str(), name, value, size, flags));
}

void RemoveXattr(fuse_req_t request, fuse_ino_t node, const char* name) {
  Delay(request);
  const std::string path = ProcPath(InodeOf(request, node).fd.get());
  ReplyResult(request, ::removexattr(path.c_str(), name));
}

}  // namespace

void AddXattrOperations(fuse_lowlevel_ops& operations) {
  operations.getxattr = GetXattr;
  operations.listxattr = ListXattrs;
  operations.setxattr = SetXattr;
  operations.removexattr = RemoveXattr;
}

}  // namespace stampwise::bench
