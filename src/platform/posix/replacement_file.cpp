#include "platform/replacement_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/posix/fd_io.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/native_path.h"
#include "platform/posix/temporary_name.h"

namespace stampwise::platform {

namespace {

// A new file's mode, less the umask, as any program creating a file gives it.
constexpr mode_t kNewFileMode = 0666;

}  // namespace

ReplacementFile::ReplacementFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReplacementFile::ReplacementFile(ReplacementFile&&) noexcept = default;
ReplacementFile& ReplacementFile::operator=(ReplacementFile&&) noexcept = default;

ReplacementFile::~ReplacementFile() {
  if (state_ && !state_->committed && !state_->temporary_name.empty()) {
    ::unlinkat(FolderAccess::Of(state_->folder).fd.get(), state_->temporary_name.c_str(), 0);
  }
}

Status ReplacementFile::Append(std::span<const std::uint8_t> bytes) {
  if (const Status written = posix::WriteAll(state_->fd.get(), bytes, -1); !written.ok()) {
    return written;
  }
  state_->size += bytes.size();
  return {};
}

Status ReplacementFile::Commit() {
  const int dir_fd = FolderAccess::Of(state_->folder).fd.get();
  if (::fsync(state_->fd.get()) != 0) return posix::LastError();
  // rename replaces an entry of the target name, a link among them, and never follows it.
  if (::renameat(dir_fd, state_->temporary_name.c_str(), dir_fd, state_->target_name.c_str()) !=
      0) {
    return posix::LastError();
  }
  state_->committed = true;
  // The new name lasts once the folder is on disk too; a failure there is no failure of the
  // file, which is complete under one name or the other.
  ::fsync(dir_fd);
  return {};
}

Result<ReplacementFile> Folder::CreateReplacement(std::u16string_view name) const {
  const auto target = posix::SystemPath(name);
  if (!target || target->find('/') != std::string::npos) return FileError::NameNotRepresentable;
  auto temporary = posix::CreateTemporaryFile(state_->fd.get(), kNewFileMode);
  if (!temporary.ok()) return temporary.error();
  auto state = std::make_unique<ReplacementFile::State>(
      ReplacementFile::State{*this, posix::UniqueFd(), std::string(), std::string(), 0, false, {}});
  state->fd = std::move(temporary->fd);
  state->temporary_name = std::move(temporary->name);
  state->intent = std::move(temporary->intent);
  state->target_name = *target;
  return ReplacementAccess::Make(std::move(state));
}

}  // namespace stampwise::platform
