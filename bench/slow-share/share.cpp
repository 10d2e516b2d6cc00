/*
 * Links a request to the state of the share and back. The Share comes from the session's user
 * data, LookUp turns a name into a counted inode, and the reply functions send one answer each, an
 * entry, attributes or an errno value. They read errno directly, so nothing may come between the
 * failed call and the reply that could change it.
 */
#include "share.h"

#include <fcntl.h>

#include <thread>

namespace stampwise::bench {

Share& ShareOf(fuse_req_t request) { return *static_cast<Share*>(fuse_req_userdata(request)); }

void Delay(fuse_req_t request) { std::this_thread::sleep_for(ShareOf(request).delay); }

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int LookUp(fuse_req_t request, fuse_ino_t parent, const char* name, fuse_entry_param* entry) {
  Share& share = ShareOf(request);
  // O_PATH with O_NOFOLLOW opens a link itself rather than its target, and needs no read
  // permission on the file.
  UniqueFd fd(::openat(share.inodes.Find(parent).fd.get(), name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return errno;
  *entry = fuse_entry_param{};
  // Asks the descriptor, not the name again, so attributes and node belong to the same inode even
  // if the name changes meanwhile.
  if (::fstatat(fd.get(), "", &entry->attr, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) return errno;
  entry->attr_timeout = share.attr_timeout;
  entry->entry_timeout = share.entry_timeout;
  // Comes last, so a lookup that fails leaves no count the kernel would never give back.
  entry->ino = share.inodes.Remember(std::move(fd), entry->attr);
  return 0;
}

void ReplyNewEntry(fuse_req_t request, int result, fuse_ino_t parent, const char* name) {
  if (result != 0) {
    fuse_reply_err(request, errno);
    return;
  }
  fuse_entry_param entry;
  const int error = LookUp(request, parent, name, &entry);
  if (error != 0) {
    fuse_reply_err(request, error);
  } else {
    fuse_reply_entry(request, &entry);
  }
}

void ReplyAttributes(fuse_req_t request, const Inode& inode) {
  struct stat status {};
  if (::fstatat(inode.fd.get(), "", &status, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
    fuse_reply_err(request, errno);
  } else {
    fuse_reply_attr(request, &status, ShareOf(request).attr_timeout);
  }
}

}  // namespace stampwise::bench
