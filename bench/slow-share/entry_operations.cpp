// Lookups, status and the changes of names and attributes.
#include <fcntl.h>
#include <stdio.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "share.h"

namespace stampwise::bench {

namespace {

// With a negative_timeout set, a missing name is answered as a success whose node number is 0,
// which lets the kernel remember the absence for that many seconds. With a timeout of 0 the reply
// is a plain ENOENT and the next lookup of the name comes here again.
void LookUpEntry(fuse_req_t request, fuse_ino_t parent, const char* name) {
  Delay(request);
  fuse_entry_param entry;
  const int error = LookUp(request, parent, name, &entry);
  const double negative_timeout = ShareOf(request).negative_timeout;
  if (error == ENOENT && negative_timeout > 0) {
    // LookUp returns before touching the entry when its open fails, so the entry is cleared here;
    // the zero left in ino is what marks it as negative.
    entry = fuse_entry_param{};
    entry.entry_timeout = negative_timeout;
    fuse_reply_entry(request, &entry);
  } else if (error != 0) {
    fuse_reply_err(request, error);
  } else {
    fuse_reply_entry(request, &entry);
  }
}

// The kernel's own bookkeeping, not a round trip to the server: not delayed.
void ForgetEntry(fuse_req_t request, fuse_ino_t node, std::uint64_t count) {
  // One request can give back many lookups at once, so the count is passed on rather than taken as
  // one.
  ShareOf(request).inodes.Forget(node, count);
  fuse_reply_none(request);
}

// Each element carries a node and a count of its own, but the batch is one request and gets one
// closing call. The kernel expects no answer to a forget; fuse_reply_none just ends the request.
void ForgetEntries(fuse_req_t request, std::size_t count, fuse_forget_data* forgets) {
  for (std::size_t i = 0; i < count; ++i)
    ShareOf(request).inodes.Forget(forgets[i].ino, forgets[i].nlookup);
  fuse_reply_none(request);
}

// The file info is ignored: the status is read through the node's O_PATH descriptor, which works
// whether or not the file is open.
void GetAttributes(fuse_req_t request, fuse_ino_t node, fuse_file_info*) {
  Delay(request);
  ReplyAttributes(request, InodeOf(request, node));
}

// The flag for the current time is tested first, so it wins when both bits are set. With neither
// bit the time is left as it is: a request with just FUSE_SET_ATTR_MTIME gives UTIME_OMIT for the
// access time and values.st_mtim for the modification time.
timespec TimeToSet(int to_set, int given, int now, const timespec& value) {
  if (to_set & now) return {0, UTIME_NOW};
  if (to_set & given) return value;
  return {0, UTIME_OMIT};
}

// An open file's descriptor is used when there is one, as futimens refuses the O_PATH descriptor
// of the inode. Without one, a link is reached by an empty path on its descriptor and everything
// else through /proc.
int SetTimes(const Inode& inode, int fd, const struct stat& values, int to_set) {
  const timespec times[2] = {
      TimeToSet(to_set, FUSE_SET_ATTR_ATIME, FUSE_SET_ATTR_ATIME_NOW, values.st_atim),
      TimeToSet(to_set, FUSE_SET_ATTR_MTIME, FUSE_SET_ATTR_MTIME_NOW, values.st_mtim)};
  if (fd >= 0) return ::futimens(fd, times);
  if (inode.is_symlink) return ::utimensat(inode.fd.get(), "", times, AT_EMPTY_PATH);
  return ::utimensat(AT_FDCWD, ProcPath(inode.fd.get()).c_str(), times, 0);
}

// Applies mode, owner, size and times in that order and stops at the first failure with errno set;
// changes made before it stay in place. A negative fd means the request named no open file, so the
// /proc path is used where a call refuses an O_PATH descriptor.
int SetAttributeValues(const Inode& inode, int fd, const struct stat& values, int to_set) {
  const std::string path = ProcPath(inode.fd.get());
  if (to_set & FUSE_SET_ATTR_MODE) {
    if (inode.is_symlink) {
      // No system call has failed here, so errno is set by hand for SetAttributes, which answers
      // with it.
      errno = EOPNOTSUPP;
      return -1;
    }
    const int result =
        fd >= 0 ? ::fchmod(fd, values.st_mode) : ::chmod(path.c_str(), values.st_mode);
    if (result != 0) return result;
  }
  if (to_set & (FUSE_SET_ATTR_UID | FUSE_SET_ATTR_GID)) {
    // An id of -1 tells fchownat to keep the present one: a request that sets just the user to
    // 1000 passes 1000 and -1, and the group stays.
    const uid_t owner = (to_set & FUSE_SET_ATTR_UID) ? values.st_uid : static_cast<uid_t>(-1);
    const gid_t group = (to_set & FUSE_SET_ATTR_GID) ? values.st_gid : static_cast<gid_t>(-1);
    const int result =
        ::fchownat(inode.fd.get(), "", owner, group, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
    if (result != 0) return result;
  }
  if (to_set & FUSE_SET_ATTR_SIZE) {
    const int result =
        fd >= 0 ? ::ftruncate(fd, values.st_size) : ::truncate(path.c_str(), values.st_size);
    if (result != 0) return result;
  }
  // Times come last, since changing the size above updates the modification time and would
  // overwrite the one asked for.
  if (to_set & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME | FUSE_SET_ATTR_ATIME_NOW |
                FUSE_SET_ATTR_MTIME_NOW)) {
    return SetTimes(inode, fd, values, to_set);
  }
  return 0;
}

void SetAttributes(fuse_req_t request, fuse_ino_t node, struct stat* values, int to_set,
                   fuse_file_info* info) {
  Delay(request);
  const Inode& inode = InodeOf(request, node);
  if (SetAttributeValues(inode, info != nullptr ? FileFd(info) : -1, *values, to_set) != 0) {
    fuse_reply_err(request, errno);
  } else {
    // The attributes are read back from the volume rather than echoed from values, so the kernel
    // sees what was really stored.
    ReplyAttributes(request, inode);
  }
}

void ReadLink(fuse_req_t request, fuse_ino_t node) {
  Delay(request);
  char target[PATH_MAX + 1];
  // readlinkat adds no terminator. Reading at most PATH_MAX bytes into an array one longer keeps
  // target[length] inside it even for the longest result.
  const ssize_t length = ::readlinkat(InodeOf(request, node).fd.get(), "", target, PATH_MAX);
  if (length < 0) {
    fuse_reply_err(request, errno);
    return;
  }
  target[length] = '\0';
  fuse_reply_readlink(request, target);
}

// The parent's O_PATH descriptor is enough as the base of the *at calls. ReplyNewEntry takes the
// result at once, while errno still belongs to it, and then looks the new name up so the kernel
// gets a counted node.
void MakeNode(fuse_req_t request, fuse_ino_t parent, const char* name, mode_t mode, dev_t device) {
  Delay(request);
  const int result = ::mknodat(InodeOf(request, parent).fd.get(), name, mode, device);
  ReplyNewEntry(request, result, parent, name);
}

void MakeFolder(fuse_req_t request, fuse_ino_t parent, const char* name, mode_t mode) {
  Delay(request);
  const int result = ::mkdirat(InodeOf(request, parent).fd.get(), name, mode);
  ReplyNewEntry(request, result, parent, name);
}

// The target is stored as given and not resolved, so it may name something that does not exist.
void MakeSymlink(fuse_req_t request, const char* target, fuse_ino_t parent, const char* name) {
  Delay(request);
  const int result = ::symlinkat(target, InodeOf(request, parent).fd.get(), name);
  ReplyNewEntry(request, result, parent, name);
}

// Through /proc, as linkat with AT_EMPTY_PATH asks for a capability the user may not have.
void MakeLink(fuse_req_t request, fuse_ino_t node, fuse_ino_t parent, const char* name) {
  Delay(request);
  const std::string from = ProcPath(InodeOf(request, node).fd.get());
  const int result =
      ::linkat(AT_FDCWD, from.c_str(), InodeOf(request, parent).fd.get(), name, AT_SYMLINK_FOLLOW);
  ReplyNewEntry(request, result, parent, name);
}

// Only the name goes: the inode stays in the table, held by its descriptor, until the kernel
// forgets it.
void Unlink(fuse_req_t request, fuse_ino_t parent, const char* name) {
  Delay(request);
  ReplyResult(request, ::unlinkat(InodeOf(request, parent).fd.get(), name, 0));
}

void RemoveFolder(fuse_req_t request, fuse_ino_t parent, const char* name) {
  Delay(request);
  // AT_REMOVEDIR turns unlinkat into rmdir, which fails on a folder that is not empty.
  ReplyResult(request, ::unlinkat(InodeOf(request, parent).fd.get(), name, AT_REMOVEDIR));
}

// RENAME_NOREPLACE and RENAME_EXCHANGE reach the underlying volume as they were given.
void Rename(fuse_req_t request, fuse_ino_t parent, const char* name, fuse_ino_t new_parent,
            const char* new_name, unsigned int flags) {
  Delay(request);
  ReplyResult(request, ::renameat2(InodeOf(request, parent).fd.get(), name,
                                   InodeOf(request, new_parent).fd.get(), new_name, flags));
}

// The figures are those of the volume the node lies on.
void VolumeStatus(fuse_req_t request, fuse_ino_t node) {
  Delay(request);
  struct statvfs status {};
  if (::fstatvfs(InodeOf(request, node).fd.get(), &status) != 0) {
    fuse_reply_err(request, errno);
  } else {
    fuse_reply_statfs(request, &status);
  }
}

}  // namespace

// Sets its own slots and leaves the others alone, so the Add functions can run in any order, but
// before the table is given to fuse_session_new.
void AddEntryOperations(fuse_lowlevel_ops& operations) {
  operations.lookup = LookUpEntry;
  operations.forget = ForgetEntry;
  operations.forget_multi = ForgetEntries;
  operations.getattr = GetAttributes;
  operations.setattr = SetAttributes;
  operations.readlink = ReadLink;
  operations.mknod = MakeNode;
  operations.mkdir = MakeFolder;
  operations.symlink = MakeSymlink;
  operations.link = MakeLink;
  operations.unlink = Unlink;
  operations.rmdir = RemoveFolder;
  operations.rename = Rename;
  operations.statfs = VolumeStatus;
}

}  // namespace stampwise::bench
