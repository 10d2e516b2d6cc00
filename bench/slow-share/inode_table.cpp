/*
 * Keeps one Inode per device and inode number for as long as the kernel holds lookups on it, and
 * uses the Inode's address as its node number. Remember adds or finds an inode and counts a
 * lookup, Forget takes counts back and erases at zero, both under the mutex. The root stands
 * apart: it has the fixed number FUSE_ROOT_ID and is never erased.
 */
#include "inode_table.h"

namespace stampwise::bench {

InodeTable::InodeTable(UniqueFd root, const struct stat& status) {
  auto inode = std::make_unique<Inode>();
  inode->fd = std::move(root);
  inode->key = {status.st_dev, status.st_ino};
  inode->lookups = 1;
  root_ = inode.get();
  inodes_.emplace(root_->key, std::move(inode));
}

Inode& InodeTable::Find(fuse_ino_t node) {
  return node == FUSE_ROOT_ID ? *root_ : *reinterpret_cast<Inode*>(node);
}

fuse_ino_t InodeTable::Remember(UniqueFd fd, const struct stat& status) {
  const std::lock_guard lock(mutex_);
  const InodeKey key{status.st_dev, status.st_ino};
  // For a new key this inserts an empty pointer, which the next test takes as the sign of an inode
  // not seen before.
  auto& slot = inodes_[key];
  if (!slot) {
    slot = std::make_unique<Inode>();
    slot->fd = std::move(fd);
    slot->key = key;
    slot->is_symlink = S_ISLNK(status.st_mode);
  }
  ++slot->lookups;
  return slot.get() == root_ ? FUSE_ROOT_ID : reinterpret_cast<fuse_ino_t>(slot.get());
}

void InodeTable::Forget(fuse_ino_t node, std::uint64_t count) {
  if (node == FUSE_ROOT_ID) return;
  Inode& inode = Find(node);
  const std::lock_guard lock(mutex_);
  inode.lookups -= count;
  if (inode.lookups == 0) inodes_.erase(inode.key);
}

}  // namespace stampwise::bench
