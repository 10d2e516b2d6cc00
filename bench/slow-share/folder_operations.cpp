// Folder listings, read through the underlying folder's own stream.
#include <unistd.h>

#include <vector>

#include "share.h"

namespace stampwise::bench {

namespace {

// Opening the /proc path gives a readable stream, which the inode's O_PATH descriptor could not.
// The OpenFolder belongs to fh until ReleaseFolder deletes it.
void OpenFolderStream(fuse_req_t request, fuse_ino_t node, fuse_file_info* info) {
  Delay(request);
  auto folder = std::make_unique<OpenFolder>();
  folder->stream.reset(::opendir(ProcPath(InodeOf(request, node).fd.get()).c_str()));
  if (!folder->stream) {
    fuse_reply_err(request, errno);
    return;
  }
  info->fh = reinterpret_cast<std::uint64_t>(folder.get());
  if (fuse_reply_open(request, info) == 0) folder.release();
}

// Fills one reply of at most size bytes. An entry that does not fit stays pending for the next
// call, and an empty reply tells the kernel that the listing has ended.
void ReadFolder(fuse_req_t request, fuse_ino_t, std::size_t size, off_t offset,
                fuse_file_info* info) {
  Delay(request);
  OpenFolder& folder = FolderOf(info);
  // A call that goes on where the last reply ended keeps the stream and its pending entry; any
  // other offset makes both stale.
  if (offset != folder.offset) {
    ::seekdir(folder.stream.get(), offset);
    folder.offset = offset;
    folder.pending = nullptr;
  }
  std::vector<char> buffer(size);
  std::size_t used = 0;
  for (;;) {
    if (folder.pending == nullptr) {
      // readdir returns null both at the end and on failure; only an errno cleared beforehand
      // tells them apart.
      errno = 0;
      folder.pending = ::readdir(folder.stream.get());
      if (folder.pending == nullptr) {
        // Entries already gathered are sent even if reading then fails; the error is reported only
        // when there is nothing to send.
        if (errno != 0 && used == 0) {
          fuse_reply_err(request, errno);
          return;
        }
        break;
      }
    }
    struct stat status {};
    status.st_ino = folder.pending->d_ino;
    // d_type holds the file type bits of st_mode shifted down by 12: DT_DIR is 4, and 4 << 12 is
    // S_IFDIR.
    status.st_mode = static_cast<mode_t>(folder.pending->d_type) << 12;
    const std::size_t length =
        fuse_add_direntry(request, buffer.data() + used, size - used, folder.pending->d_name,
                          &status, folder.pending->d_off);
    // fuse_add_direntry returns the length needed even when it wrote nothing: 32 needed with 20
    // left ends the reply here.
    if (length > size - used) break;
    used += length;
    // d_off is the position after this entry, the offset the kernel sends to continue.
    folder.offset = folder.pending->d_off;
    folder.pending = nullptr;
  }
  fuse_reply_buf(request, buffer.data(), used);
}

void ReleaseFolder(fuse_req_t request, fuse_ino_t, fuse_file_info* info) {
  Delay(request);
  delete &FolderOf(info);
  fuse_reply_err(request, 0);
}

void SyncFolder(fuse_req_t request, fuse_ino_t, int data_only, fuse_file_info* info) {
  Delay(request);
  const int fd = ::dirfd(FolderOf(info).stream.get());
  ReplyResult(request, data_only ? ::fdatasync(fd) : ::fsync(fd));
}

}  // namespace

void AddFolderOperations(fuse_lowlevel_ops& operations) {
  operations.opendir = OpenFolderStream;
  operations.readdir = ReadFolder;
  operations.releasedir = ReleaseFolder;
  operations.fsyncdir = SyncFolder;
}

}  // namespace stampwise::bench
