/*
 * Keeps run records as regular files in a "runs" folder under the user's state folder. Creating,
 * opening, listing and removing each open that folder and then work relative to its descriptor,
 * and a name given by a caller must pass IsRunRecordName first. A created record grows through a
 * mapping where one could be started, otherwise by writes at a tracked offset. Close ends the
 * mapping, trims the file and syncs it, so it belongs after the last append. A record opened by
 * name has a read-only descriptor.
 */
#include "platform/run_store.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "platform/background_sync.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/mapped_append.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/user_folders.h"
#include "platform/run_record_names.h"

namespace stampwise::platform {

namespace {

using posix::ErrorOf;
using posix::LastError;
using posix::UniqueFd;

constexpr int kNameAttempts = 1000;

// Made with its parents, for this user alone.
Result<UniqueFd> OpenRunsFolder() {
  const std::string path = posix::StateFolderPath() + "/runs";
  // For "/a/b/runs" this tries "/", "/a" and "/a/b". Results are ignored because mkdir also fails
  // on a folder that exists; the open below decides whether the folder can be used.
  for (std::size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) return FileError::NoStateFolder;
  return folder;
}

Status FlushToDisk(int fd) { return ::fdatasync(fd) == 0 ? Status() : Status(LastError()); }

}  // namespace

struct RunRecordFile::State {
  State(UniqueFd opened, std::string named) : fd(std::move(opened)), name(std::move(named)) {}

  UniqueFd fd;
  std::string name;
  // A record being written: through a mapping of its end where its file system allows.
  std::optional<posix::MappedAppend> mapped;
  std::uint64_t length = 0;  // what was written without the mapping
  // Declared after fd because its initialiser copies the descriptor number from there. As the last
  // member it is also destroyed first, while fd is still open.
  BackgroundSync sync{[fd = fd.get()] { return FlushToDisk(fd); }};
};

RunRecordFile::RunRecordFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
RunRecordFile::RunRecordFile(RunRecordFile&&) noexcept = default;
RunRecordFile& RunRecordFile::operator=(RunRecordFile&&) noexcept = default;
RunRecordFile::~RunRecordFile() = default;

Result<RunRecordFile> RunRecordFile::Create() {
  auto folder = OpenRunsFolder();
  if (!folder.ok()) return folder.error();
  auto time = std::chrono::system_clock::now();
  // O_EXCL makes a taken name fail with EEXIST; the time then moves on by one microsecond for the
  // next name. Any other error ends the search at once.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = RunRecordNameAt(time);
    UniqueFd fd(::openat(folder->get(), name.c_str(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd) {
      auto state = std::make_unique<State>(std::move(fd), name);
      // If no mapping can be started, mapped stays empty and Append writes at length instead.
      state->mapped = posix::MappedAppend::Start(state->fd.get(), 0);
      return RunRecordFile(std::move(state));
    }
    if (errno != EEXIST) return LastError();
    time += std::chrono::microseconds(1);
  }
  return ErrorOf(EEXIST);
}

Result<RunRecordFile> RunRecordFile::Open(std::string_view name) {
  if (!IsRunRecordName(name)) return ErrorOf(ENOENT);
  auto folder = OpenRunsFolder();
  if (!folder.ok()) return folder.error();
  const std::string text(name);
  UniqueFd fd(::openat(folder->get(), text.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return LastError();
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return LastError();
  if (!S_ISREG(status.st_mode)) return FileError::NotRegularFile;
  return RunRecordFile(std::make_unique<State>(std::move(fd), text));
}

const std::string& RunRecordFile::Name() const { return state_->name; }

Status RunRecordFile::Append(std::span<const std::uint8_t> bytes) {
  if (state_->mapped) return state_->mapped->Append(bytes);
  // length moves on only after a complete write, so an append that follows a failed one starts at
  // the same offset and overwrites whatever part had arrived.
  const Status written =
      posix::WriteAll(state_->fd.get(), bytes, static_cast<off_t>(state_->length));
  if (written.ok()) state_->length += bytes.size();
  return written;
}

Status RunRecordFile::Sync() {
  // An error of the background flush is returned here, so that a later flush that succeeds does
  // not hide it.
  if (const Status earlier = state_->sync.Wait(); !earlier.ok()) return earlier;
  return FlushToDisk(state_->fd.get());
}

Status RunRecordFile::SyncSoon() { return state_->sync.Start(); }

Status RunRecordFile::Close() {
  if (state_->mapped) {
    const Status trimmed = state_->mapped->Trim();
    // The length is taken over before the mapping goes, so that the write offset matches the
    // record's end. The mapping is dropped even when trimming failed.
    state_->length = state_->mapped->Length();
    state_->mapped.reset();
    if (!trimmed.ok()) return trimmed;
  }
  return Sync();
}

Result<std::uint64_t> RunRecordFile::Size() const {
  if (state_->mapped) return state_->mapped->Length();
  struct stat status {};
  if (::fstat(state_->fd.get(), &status) != 0) return LastError();
  return static_cast<std::uint64_t>(status.st_size);
}

Status RunRecordFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  // pread may return fewer bytes than asked, so it is repeated until the span is full. Reaching
  // the end of the file early is an error: 100 bytes asked at offset 50 of a 120-byte file read
  // 70, then give EIO.
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::pread(state_->fd.get(), into.data() + done, into.size() - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    if (got == 0) return ErrorOf(EIO);
    done += static_cast<std::size_t>(got);
  }
  return {};
}

Result<std::vector<StoredRunRecord>> ListRunRecords() {
  auto folder = OpenRunsFolder();
  if (!folder.ok()) return folder.error();
  // closedir closes the descriptor its stream was made from, so the stream gets a duplicate and
  // folder stays open for fstatat.
  const int listing_fd = ::dup(folder->get());
  if (listing_fd < 0) return LastError();
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return LastError();
  }
  std::vector<StoredRunRecord> records;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (!IsRunRecordName(name)) continue;
    struct stat status {};
    // Links, folders and entries that vanished since readdir returned them are left out without
    // failing the listing.
    if (::fstatat(folder->get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode)) {
      continue;
    }
    records.push_back({std::string(name), static_cast<std::uint64_t>(status.st_size)});
  }
  ::closedir(listing);
  std::sort(records.begin(), records.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  return records;
}

Status RemoveRunRecord(std::string_view name) {
  if (!IsRunRecordName(name)) return ErrorOf(ENOENT);
  auto folder = OpenRunsFolder();
  if (!folder.ok()) return folder.error();
  const std::string text(name);
  return ::unlinkat(folder->get(), text.c_str(), 0) == 0 ? Status() : Status(LastError());
}

}  // namespace stampwise::platform
