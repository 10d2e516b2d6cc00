#pragma once
// What every request handler shares: the inodes, the delay of a round trip and the cache
// timeouts the kernel is given.
#include <dirent.h>

#include <chrono>
#include <memory>
#include <string>

#include "inode_table.h"

namespace stampwise::bench {

struct Share {
  InodeTable inodes;
  std::chrono::nanoseconds delay;
  double attr_timeout;
  double entry_timeout;
  double negative_timeout;
};

Share& ShareOf(fuse_req_t request);

// The round trip of a request: it sleeps on its own worker thread, holding no lock, so
// requests in flight at once overlap as they do on a network share.
void Delay(fuse_req_t request);

inline Inode& InodeOf(fuse_req_t request, fuse_ino_t node) {
  return ShareOf(request).inodes.Find(node);
}

// Names the inode of an O_PATH descriptor for the calls that take no descriptor of that kind.
std::string ProcPath(int fd);

// Looks name up in parent and fills entry; 0 or an errno value.
int LookUp(fuse_req_t request, fuse_ino_t parent, const char* name, fuse_entry_param* entry);

// Answers a request that made the entry name in parent: the entry, or why the call that was to
// make it (its result given) failed.
void ReplyNewEntry(fuse_req_t request, int result, fuse_ino_t parent, const char* name);

void ReplyAttributes(fuse_req_t request, const Inode& inode);

inline void ReplyResult(fuse_req_t request, int result) {
  fuse_reply_err(request, result == -1 ? errno : 0);
}

struct OpenFile {
  UniqueFd fd;
};

inline int FileFd(const fuse_file_info* info) {
  return reinterpret_cast<OpenFile*>(info->fh)->fd.get();
}

struct CloseFolder {
  void operator()(DIR* stream) const { ::closedir(stream); }
};

struct OpenFolder {
  std::unique_ptr<DIR, CloseFolder> stream;
  off_t offset = 0;
  dirent* pending = nullptr;  // read from the stream but not yet handed to the kernel
};

inline OpenFolder& FolderOf(const fuse_file_info* info) {
  return *reinterpret_cast<OpenFolder*>(info->fh);
}

void AddEntryOperations(fuse_lowlevel_ops& operations);
void AddFileOperations(fuse_lowlevel_ops& operations);
void AddFolderOperations(fuse_lowlevel_ops& operations);
void AddXattrOperations(fuse_lowlevel_ops& operations);

}  // namespace stampwise::bench
