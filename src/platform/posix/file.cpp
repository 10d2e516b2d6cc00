#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/posix/describe_entry.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/item_metadata.h"
#include "platform/posix/native_path.h"
#include "platform/posix/ntfs_xattr.h"
#include "platform/posix/open_item.h"
#include "platform/posix/temporary_name.h"
#include "platform/posix/volume.h"
#include "platform/posix/xattr.h"
#include "platform/text.h"

namespace stampwise::platform {

namespace {

using posix::LastError;
using posix::UniqueFd;

// A temporary copy is the owner's alone until it is complete.
constexpr mode_t kPrivateMode = 0600;

int OpenFlags(FileAccess access) {
  // O_NONBLOCK: a FIFO put in a file's place must not hang the open.
  return (access == FileAccess::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
}

Result<File> MakeFile(UniqueFd fd, std::optional<Folder> folder, std::string name,
                      const std::optional<FileIdentity>& expected) {
  const auto status = posix::StatOpenFile(fd.get());
  if (!status) return LastError();
  if (expected && posix::IdentityOf(*status) != *expected) return FileError::ItemReplaced;
  if (!S_ISREG(status->mode)) return FileError::NotRegularFile;
  auto state = std::make_unique<File::State>();
  state->fd = std::move(fd);
  state->folder = std::move(folder);
  state->name = std::move(name);
  state->status = *status;
  return FileAccessKey::Make(std::move(state));
}

// Attributes of other namespaces are the system's business; an unprivileged copy of them may be
// refused, and dropping them takes away rather than grants.
bool MayDropAttribute(const std::string& name, int error) {
  return (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) &&
         (name.starts_with("security.") || name.starts_with("trusted."));
}

Status CopyExtendedAttributes(int from, int to, bool ntfs) {
  std::vector<std::string> names;
  if (!posix::ListXattrs(from, names)) return LastError();
  // ntfs-3g does not list its NTFS metadata; the attribute bits and the created time move too.
  if (ntfs) {
    names.emplace_back(posix::kNtfsAttribName);
    names.emplace_back(posix::kNtfsCrtimeName);
  }
  for (const std::string& name : names) {
    const posix::XattrValue value = posix::ReadXattr({from}, name.c_str());
    if (value.status == posix::XattrStatus::Missing) continue;
    if (value.status != posix::XattrStatus::Found) return posix::ErrorOf(value.error);
    const int error = posix::WriteXattr({to}, name.c_str(), value.bytes);
    if (error != 0 && !MayDropAttribute(name, error)) return posix::ErrorOf(error);
  }
  return {};
}

// The temporary copy takes what makes the file what it is, apart from its contents.
Status TakeOver(const File::State& original, int copy) {
  const posix::EntryStatus& status = original.status;
  // The owner first: changing it may clear the set-id bits that the mode then restores. Owner
  // and group are asked apart, so that a user may keep at least the group.
  if (::fchown(copy, status.owner, static_cast<gid_t>(-1)) != 0 && errno != EPERM) {
    return LastError();
  }
  if (::fchown(copy, static_cast<uid_t>(-1), status.group) != 0 && errno != EPERM) {
    return LastError();
  }
  // The attributes before the mode: a read-only mode would refuse them.
  const bool ntfs = posix::IsNtfsVolume({original.fd.get()}, status);
  if (const Status copied = CopyExtendedAttributes(original.fd.get(), copy, ntfs); !copied.ok()) {
    return copied;
  }
  if (::fchmod(copy, status.mode & 07777) != 0) return LastError();
  return {};
}

}  // namespace

File::File(std::unique_ptr<State> state) : state_(std::move(state)) {}
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

Result<File> Folder::OpenFile(const DirectoryEntry& item, FileAccess access) const {
  const auto name = posix::SystemPath(item.name);
  if (!name) return FileError::NameNotRepresentable;
  UniqueFd fd = posix::OpenNoAtime(state_->fd.get(), name->c_str(), OpenFlags(access) | O_NOFOLLOW);
  if (!fd) return LastError();
  return MakeFile(std::move(fd), *this, *name, item.identity);
}

Result<File> File::OpenPath(std::u16string_view path, FileAccess access) {
  auto folder = Folder::Open(ContainingFolder(path));
  if (!folder.ok()) return folder.error();
  const auto name = posix::SystemPath(NamePart(path));
  if (!name) return FileError::NameNotRepresentable;
  UniqueFd fd = posix::OpenNoAtime(FolderAccess::Of(*folder).fd.get(), name->c_str(),
                                   OpenFlags(access) | O_NOFOLLOW);
  if (!fd) return LastError();
  return MakeFile(std::move(fd), std::move(*folder), *name, std::nullopt);
}

FileIdentity File::Identity() const { return posix::IdentityOf(state_->status); }

Result<std::uint64_t> File::Size() const {
  const auto status = posix::StatOpenFile(state_->fd.get());
  if (!status) return LastError();
  return status->size;
}

Result<std::vector<std::uint8_t>> File::ReadPrefix(std::size_t max_bytes) const {
  const auto size = Size();
  if (!size.ok()) return size.error();
  // As much as the file holds now, which the read then does not pass.
  const std::uint64_t wanted = std::min<std::uint64_t>(max_bytes, *size);
  return posix::ReadUpTo(state_->fd.get(), static_cast<std::size_t>(wanted));
}

Status File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
  const auto size = Size();
  if (!size.ok()) return size.error();
  if (offset > *size || bytes.size() > *size - offset) return posix::ErrorOf(EINVAL);
  // No flush: the bytes replace others of equal length, so the file is whole at every moment,
  // and waiting for the disk would cost more than the rest of a photo's patch.
  return posix::WriteAll(state_->fd.get(), bytes, static_cast<off_t>(offset));
}

Status File::ReplaceContents(std::span<const std::uint8_t> bytes) {
  State& state = *state_;
  if (!state.folder) return posix::ErrorOf(EBADF);
  const int dir_fd = FolderAccess::Of(*state.folder).fd.get();
  const FileIdentity identity = Identity();
  if (const Status same = posix::CheckIdentity(dir_fd, state.name.c_str(), identity); !same.ok()) {
    return same;
  }
  auto temporary = posix::CreateTemporaryFile(dir_fd, kPrivateMode);
  if (!temporary.ok()) return temporary.error();
  const auto drop = [&] { ::unlinkat(dir_fd, temporary->name.c_str(), 0); };
  Status done = posix::WriteAll(temporary->fd.get(), bytes, 0);
  if (done.ok()) done = TakeOver(state, temporary->fd.get());
  if (done.ok() && ::fsync(temporary->fd.get()) != 0) done = LastError();
  // The name is replaced only while it still holds the file that was read.
  if (done.ok()) done = posix::CheckIdentity(dir_fd, state.name.c_str(), identity);
  if (done.ok() && ::renameat(dir_fd, temporary->name.c_str(), dir_fd, state.name.c_str()) != 0) {
    done = LastError();
  }
  if (!done.ok()) {
    drop();
    return done;
  }
  ::fsync(dir_fd);
  const auto status = posix::StatOpenFile(temporary->fd.get());
  if (!status) return LastError();
  state.fd = std::move(temporary->fd);
  state.status = *status;
  return {};
}

Result<DirectoryEntry> File::Describe() const {
  const auto status = posix::StatOpenFile(state_->fd.get());
  if (!status) return LastError();
  const bool listed =
      state_->folder && FolderAccess::Of(*state_->folder)
                            .hidden_list.Names(FolderAccess::Of(*state_->folder).fd.get())
                            ->contains(state_->name);
  const posix::StoredAttributes stored =
      posix::ReadStoredAttributes({state_->fd.get()}, state_->name, *status, false, listed);
  DirectoryEntry entry;
  entry.name = PathFromNative(state_->name);
  entry.identity = posix::IdentityOf(*status);
  entry.attributes = stored.attributes;
  entry.size = status->size;
  entry.created = stored.created;
  entry.modified = status->modified;
  entry.accessed = status->accessed;
  return entry;
}

Status File::SetTimes(const StampWrite& times) const {
  const auto status = posix::StatOpenFile(state_->fd.get());
  if (!status) return LastError();
  posix::HeldItem held{UniqueFd(::fcntl(state_->fd.get(), F_DUPFD_CLOEXEC, 0)), false, *status};
  if (!held.fd) return LastError();
  return posix::SetItemTimes(held, -1, nullptr, times);
}

Result<std::vector<std::uint8_t>> ReadUserFile(std::u16string_view path, std::uint64_t max_size) {
  const auto native = posix::SystemPath(path);
  if (!native) return FileError::NameNotRepresentable;
  const UniqueFd fd = posix::OpenNoAtime(AT_FDCWD, native->c_str(), OpenFlags(FileAccess::Read));
  if (!fd) return LastError();
  const auto status = posix::StatOpenFile(fd.get());
  if (!status) return LastError();
  if (!S_ISREG(status->mode)) return FileError::NotRegularFile;
  if (status->size > max_size) return FileError::TooLarge;
  // One byte more than allowed tells a file that grew since.
  auto bytes = posix::ReadUpTo(fd.get(), static_cast<std::size_t>(max_size) + 1);
  if (bytes.ok() && bytes->size() > max_size) return FileError::TooLarge;
  return bytes;
}

}  // namespace stampwise::platform
