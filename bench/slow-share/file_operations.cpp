// Open files: their contents, syncs and whole-file locks.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "share.h"

namespace stampwise::bench {

namespace {

// Passes the open file to the kernel as a raw pointer in fh, which comes back with later requests
// until Release deletes it. If the reply fails, the unique_ptr still owns the file and closes it.
void ReplyOpened(fuse_req_t request, UniqueFd fd, fuse_file_info* info) {
  auto file = std::make_unique<OpenFile>(OpenFile{std::move(fd)});
  info->fh = reinterpret_cast<std::uint64_t>(file.get());
  // An interrupted request never hands the file to the kernel, which then sends no release.
  if (fuse_reply_open(request, info) == 0) file.release();
}

// Through /proc, since an O_PATH descriptor cannot be reopened by itself.
void Open(fuse_req_t request, fuse_ino_t node, fuse_file_info* info) {
  Delay(request);
  const std::string path = ProcPath(InodeOf(request, node).fd.get());
  // O_NOFOLLOW has to go, because the /proc name is itself a link and the open would fail with
  // ELOOP.
  UniqueFd fd(::open(path.c_str(), (info->flags & ~O_NOFOLLOW) | O_CLOEXEC));
  if (!fd) {
    fuse_reply_err(request, errno);
    return;
  }
  ReplyOpened(request, std::move(fd), info);
}

// Ends up with two descriptors: the one opened here serves the contents, while LookUp opens an
// O_PATH one for the inode table and counts the lookup that the reply gives the kernel.
void Create(fuse_req_t request, fuse_ino_t parent, const char* name, mode_t mode,
            fuse_file_info* info) {
  Delay(request);
  UniqueFd fd(::openat(InodeOf(request, parent).fd.get(), name,
                       (info->flags | O_CREAT | O_CLOEXEC) & ~O_NOFOLLOW, mode));
  if (!fd) {
    fuse_reply_err(request, errno);
    return;
  }
  fuse_entry_param entry;
  if (const int error = LookUp(request, parent, name, &entry); error != 0) {
    fuse_reply_err(request, error);
    return;
  }
  auto file = std::make_unique<OpenFile>(OpenFile{std::move(fd)});
  info->fh = reinterpret_cast<std::uint64_t>(file.get());
  if (fuse_reply_create(request, &entry, info) == 0) file.release();
}

// Describes a stretch of the open file instead of memory. FUSE_BUF_FD_SEEK makes libfuse read or
// write at pos, so requests running at once on one file do not depend on its shared position. A
// size of 4096 at offset 8192 covers bytes 8192 to 12287.
fuse_bufvec FileBuffer(const fuse_file_info* info, std::size_t size, off_t offset) {
  fuse_bufvec buffer{};
  buffer.count = 1;
  buffer.buf[0].size = size;
  buffer.buf[0].flags = static_cast<fuse_buf_flags>(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
  buffer.buf[0].fd = FileFd(info);
  buffer.buf[0].pos = offset;
  return buffer;
}

void Read(fuse_req_t request, fuse_ino_t, std::size_t size, off_t offset, fuse_file_info* info) {
  Delay(request);
  fuse_bufvec source = FileBuffer(info, size, offset);
  // The contents are fetched inside this call, which may splice them without a copy through this
  // process; at the end of the file it sends fewer bytes than asked.
  fuse_reply_data(request, &source, FUSE_BUF_SPLICE_MOVE);
}

void Write(fuse_req_t request, fuse_ino_t, fuse_bufvec* source, off_t offset,
           fuse_file_info* info) {
  Delay(request);
  fuse_bufvec target = FileBuffer(info, fuse_buf_size(source), offset);
  // fuse_buf_copy returns a negated errno value instead of setting errno, hence the sign change
  // below. A short write is reported with the count that was written.
  const ssize_t written = fuse_buf_copy(&target, source, fuse_buf_copy_flags{});
  if (written < 0) {
    fuse_reply_err(request, static_cast<int>(-written));
  } else {
    fuse_reply_write(request, static_cast<std::size_t>(written));
  }
}

// Sent on every close: a round trip of its own, as on a network share; nothing is held back
// here to be written.
void Flush(fuse_req_t request, fuse_ino_t, fuse_file_info*) {
  Delay(request);
  fuse_reply_err(request, 0);
}

// Deleting the OpenFile closes its descriptor; fh must not be used after this.
void Release(fuse_req_t request, fuse_ino_t, fuse_file_info* info) {
  Delay(request);
  delete reinterpret_cast<OpenFile*>(info->fh);
  fuse_reply_err(request, 0);
}

void Sync(fuse_req_t request, fuse_ino_t, int data_only, fuse_file_info* info) {
  Delay(request);
  ReplyResult(request, data_only ? ::fdatasync(FileFd(info)) : ::fsync(FileFd(info)));
}

// The operation is passed on unchanged, so without LOCK_NB the call keeps its worker thread until
// the lock is free. The lock belongs to the descriptor made by this open, so two opens of one file
// can exclude each other.
void Lock(fuse_req_t request, fuse_ino_t, fuse_file_info* info, int operation) {
  Delay(request);
  ReplyResult(request, ::flock(FileFd(info), operation));
}

}  // namespace

void AddFileOperations(fuse_lowlevel_ops& operations) {
  operations.open = Open;
  operations.create = Create;
  operations.read = Read;
  // With write_buf in place of write, libfuse hands over a buffer vector that fuse_buf_copy can
  // move straight to the file.
  operations.write_buf = Write;
  operations.flush = Flush;
  operations.release = Release;
  operations.fsync = Sync;
  operations.flock = Lock;
}

}  // namespace stampwise::bench
