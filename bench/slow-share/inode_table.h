#pragma once
// The inodes the kernel knows, one per underlying (device, inode), each held by an O_PATH
// descriptor, so hard links share one node and a rename needs no path bookkeeping.
#define FUSE_USE_VERSION 314
#include <fuse_lowlevel.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/posix/unique_fd.h"

namespace stampwise::bench {

using platform::posix::UniqueFd;

using InodeKey = std::pair<dev_t, ino_t>;

struct Inode {
  UniqueFd fd;
  InodeKey key;
  bool is_symlink = false;
  std::uint64_t lookups = 0;  // guarded by the table's mutex
};

class InodeTable {
 public:
  InodeTable(UniqueFd root, const struct stat& status);

  // The kernel holds a node for as long as a request on it runs, so no lock is needed here.
  Inode& Find(fuse_ino_t node);

  // The node of a looked-up entry, counting one lookup; fd is dropped when the node is known.
  fuse_ino_t Remember(UniqueFd fd, const struct stat& status);

  void Forget(fuse_ino_t node, std::uint64_t count);

 private:
  std::mutex mutex_;
  std::map<InodeKey, std::unique_ptr<Inode>> inodes_;
  Inode* root_;
};

}  // namespace stampwise::bench
