/*
 * Opens regular files, then reads, writes, describes and restamps them through the descriptor held
 * since the open. OpenFile and OpenPath both end in MakeFile, which checks what was really opened
 * and fills the State the File methods share: descriptor, access, folder, name and the status at
 * that moment. Identity, SizeAsOpened and the created-time shortcut of SetTimes rely on that kept
 * status, while Size, Describe and WriteJournalled ask the system again. Both write methods
 * consult the watch, if one is set, before a byte changes. ReadUserFile stands apart: it reads one
 * bounded file by path and keeps nothing open.
 */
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
#include "platform/posix/journal_session.h"
#include "platform/posix/journal_target.h"
#include "platform/posix/native_path.h"
#include "platform/posix/open_item.h"
#include "platform/posix/volume.h"
#include "platform/text.h"

namespace stampwise::platform {

namespace {

using posix::LastError;
using posix::UniqueFd;

int OpenFlags(FileAccess access) {
  // O_NONBLOCK: a FIFO put in a file's place must not hang the open.
  return (access == FileAccess::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
}

// The checks look at the descriptor, not the name, so what is checked is what later calls use. An
// early return closes fd through its UniqueFd. The folder and name are kept because
// WriteJournalled and Describe need them.
Result<File> MakeFile(UniqueFd fd, FileAccess access, std::optional<Folder> folder,
                      std::string name, const std::optional<FileIdentity>& expected) {
  const auto status = posix::StatOpenFile(fd.get());
  if (!status) return LastError();
  // Compared before the file type: an item swapped for a FIFO since it was listed is reported as
  // replaced, not as the wrong kind of file.
  if (expected && posix::IdentityOf(*status) != *expected) return FileError::ItemReplaced;
  if (!S_ISREG(status->mode)) return FileError::NotRegularFile;
  auto state = std::make_unique<File::State>();
  state->fd = std::move(fd);
  state->access = access;
  state->folder = std::move(folder);
  state->name = std::move(name);
  state->status = *status;
  return FileAccessKey::Make(std::move(state));
}

}  // namespace

File::File(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete: the unique_ptr must be able to delete it.
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;
File::~File() = default;

Result<File> Folder::OpenFile(const DirectoryEntry& item, FileAccess access) const {
  const auto name = posix::SystemPath(item.name);
  if (!name) return FileError::NameNotRepresentable;
  // O_NOFOLLOW makes the open fail when a link has taken the name; item.identity, checked in
  // MakeFile, catches another file there.
  UniqueFd fd = posix::OpenNoAtime(state_->fd.get(), name->c_str(), OpenFlags(access) | O_NOFOLLOW);
  if (!fd) return LastError();
  return MakeFile(std::move(fd), access, *this, *name, item.identity);
}

// Opens the folder first and the name within it, so the File knows its folder just as one from
// OpenFile does. A link in the folder part is followed, one in the last place is refused. No
// listing came before, so there is no identity to expect.
Result<File> File::OpenPath(std::u16string_view path, FileAccess access) {
  auto folder = Folder::Open(ContainingFolder(path));
  if (!folder.ok()) return folder.error();
  const auto name = posix::SystemPath(NamePart(path));
  if (!name) return FileError::NameNotRepresentable;
  UniqueFd fd = posix::OpenNoAtime(FolderAccess::Of(*folder).fd.get(), name->c_str(),
                                   OpenFlags(access) | O_NOFOLLOW);
  if (!fd) return LastError();
  return MakeFile(std::move(fd), access, std::move(*folder), *name, std::nullopt);
}

FileIdentity File::Identity() const { return posix::IdentityOf(state_->status); }

Result<std::uint64_t> File::Size() const {
  const auto status = posix::StatOpenFile(state_->fd.get());
  if (!status) return LastError();
  return status->size;
}

Result<std::uint64_t> File::SizeAsOpened() const { return state_->status.size; }

Result<std::vector<std::uint8_t>> File::ReadPrefix(std::size_t max_bytes) const {
  // The read stops at the file's end: no size asked for first, which a head read of a large
  // photo would not need.
  return posix::ReadUpTo(state_->fd.get(), max_bytes);
}

Status File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  // off_t is signed: a larger offset would turn negative in the cast below.
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
    return posix::ErrorOf(EINVAL);
  }
  return posix::ReadAt(state_->fd.get(), static_cast<off_t>(offset), into);
}

Status File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
  const auto size = Size();
  if (!size.ok()) return size.error();
  // Subtracting, rather than adding offset and length, avoids a sum that wraps, and the first test
  // keeps the subtraction from going below zero. With 100 bytes in the file, offset 90 takes 10
  // bytes but not 11.
  if (offset > *size || bytes.size() > *size - offset) return posix::ErrorOf(EINVAL);
  if (state_->watch) {
    if (const Status watched = state_->watch(*this, {{{offset, bytes}}, *size}); !watched.ok()) {
      return watched;
    }
  }
  // No flush: the bytes replace others of equal length, so the file is whole at every moment,
  // and waiting for the disk would cost more than the rest of a photo's patch.
  return posix::WriteAll(state_->fd.get(), bytes, static_cast<off_t>(offset));
}

Status File::WriteJournalled(const ContentsChange& change) {
  const State& state = *state_;
  // Both refusals come before the watch is asked or a journal is begun: without a folder there is
  // no path to record, and a read-only descriptor could not take the bytes.
  if (!state.folder) return posix::ErrorOf(EBADF);
  if (state.access != FileAccess::ReadWrite) return posix::ErrorOf(EBADF);
  // The journal finds the file by its path: only while the name still holds it.
  const int dir_fd = FolderAccess::Of(*state.folder).fd.get();
  if (const Status same = posix::CheckIdentity(dir_fd, state.name.c_str(), Identity());
      !same.ok()) {
    return same;
  }
  auto folder_path = posix::RealPath(dir_fd);
  if (!folder_path.ok()) return folder_path.error();
  // Read anew, because earlier writes may have moved the modified time since the open, and the
  // journal is given the stamps as they stand before this change.
  const auto status = posix::StatOpenFile(state.fd.get());
  if (!status) return LastError();
  // "/photos" needs the slash before the name is added; the root "/" already ends in one and must
  // not get a second.
  if (!folder_path->ends_with('/')) *folder_path += '/';
  if (state.watch) {
    if (const Status watched = state.watch(*this, change); !watched.ok()) return watched;
  }
  posix::DescriptorTarget target(state.fd.get(), *status);
  return WriteThroughJournal(
      target, {*folder_path + state.name, Identity(), status->born, status->modified}, change,
      posix::SessionOrOwnNote);
}

// Replaces the former watch. Both write methods ask the new one first and return its failure
// without writing.
void File::WatchContents(ContentsWatch watch) { state_->watch = std::move(watch); }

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
  entry.modified_rest_ns = status->modified_rest_ns;
  entry.accessed_rest_ns = status->accessed_rest_ns;
  return entry;
}

Status File::SetTimes(const StampWrite& times) const {
  // A write of the contents leaves the birth time as the open read it: when the created time
  // stays, the descriptor takes the other two stamps with nothing read first.
  if (posix::LeavesCreatedAsItIs(state_->status, times)) {
    return posix::SetDescriptorTimes(state_->fd.get(), times);
  }
  const auto status = posix::StatOpenFile(state_->fd.get());
  if (!status) return LastError();
  // The HeldItem closes its descriptor when it goes, so it gets a duplicate; handing over the
  // File's own would close it under later calls.
  posix::HeldItem held{UniqueFd(::fcntl(state_->fd.get(), F_DUPFD_CLOEXEC, 0)), false, *status};
  if (!held.fd) return LastError();
  return posix::SetItemTimes(held, -1, nullptr, times);
}

bool File::ContentsWriteMayChangeAttributes() const {
  return !posix::ContentsWritesKeepAttributes(state_->fd.get(), state_->status);
}

// Follows a link at the end of the path, unlike the File opens, since O_NOFOLLOW is not added.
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
  // With max_size 10, a file that measured 8 bytes and then grew to 12 gives 11 bytes here and is
  // refused.
  if (bytes.ok() && bytes->size() > max_size) return FileError::TooLarge;
  return bytes;
}

}  // namespace stampwise::platform
