/*
 * Keeps each note as a locked file in the state folder, from draft to removal. DraftIntent creates
 * the file under a dotted name and writes the fields, Append adds the payload, and Hold syncs and
 * renames it, giving a HeldIntent whose destructor deletes it. RecoverIntents goes through the
 * files left behind: a lock it can take means that no running instance holds the note, so it has
 * the step recovered and deletes the note unless told to keep it.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/intent.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/intent_recovery.h"
#include "platform/posix/journal_session.h"
#include "platform/posix/rename_no_replace.h"
#include "platform/posix/state_folder.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/user_folders.h"
#include "platform/text.h"

namespace stampwise::platform {

struct HeldIntent::State {
  posix::UniqueFd folder;
  posix::UniqueFd note;  // holds the lock
  std::string name;
  std::uint64_t payload_offset = 0;
  std::uint64_t payload_size = 0;
};

// Written and locked under a name recovery passes over, then shown under its own.
struct IntentDraft::State {
  std::unique_ptr<HeldIntent::State> note;
  std::string unfinished;
};

struct IntentAccess {
  static HeldIntent Make(std::unique_ptr<HeldIntent::State> state) {
    return HeldIntent(std::move(state));
  }
  static IntentDraft Make(std::unique_ptr<IntentDraft::State> state) {
    return IntentDraft(std::move(state));
  }
};

namespace {

using posix::LastError;
using posix::UniqueFd;

constexpr std::string_view kNotePrefix = "intent-";
constexpr std::string_view kUnfinishedPrefix = ".intent-";
// Far beyond any note; a larger file is none of ours.
constexpr std::size_t kMaxNote = std::size_t{1024} * 1024;

// The bytes after a note's fields, read through its descriptor.
IntentPayload PayloadOf(int fd, std::uint64_t offset, std::uint64_t size) {
  // Borrows fd without owning it: the descriptor must stay open for as long as the payload is
  // read.
  return {size, [fd, offset, size](std::uint64_t at, std::span<std::uint8_t> into) -> Status {
            // Checking at first keeps the subtraction from wrapping: with size 10 and at 8, two
            // bytes may be read and three give EINVAL.
            if (at > size || into.size() > size - at) return posix::ErrorOf(EINVAL);
            return posix::ReadAt(fd, static_cast<off_t>(offset + at), into);
          }};
}

}  // namespace

HeldIntent::HeldIntent(std::unique_ptr<State> state) : state_(std::move(state)) {}
HeldIntent::HeldIntent(HeldIntent&&) noexcept = default;
HeldIntent& HeldIntent::operator=(HeldIntent&&) noexcept = default;

HeldIntent::~HeldIntent() {
  // The body runs before the members close, so the lock is still held when the name disappears. A
  // moved-from object has no state and deletes nothing.
  if (state_) ::unlinkat(state_->folder.get(), state_->name.c_str(), 0);
}

IntentPayload HeldIntent::Payload() const {
  return PayloadOf(state_->note.get(), state_->payload_offset, state_->payload_size);
}

// Closing the descriptors releases the lock but leaves the file, so a later RecoverIntents can
// take it up.
void HeldIntent::LeaveForRecovery() && { state_.reset(); }

IntentDraft::IntentDraft(std::unique_ptr<State> state) : state_(std::move(state)) {}
IntentDraft::IntentDraft(IntentDraft&&) noexcept = default;
IntentDraft& IntentDraft::operator=(IntentDraft&&) noexcept = default;

IntentDraft::~IntentDraft() {
  if (state_) ::unlinkat(state_->note->folder.get(), state_->unfinished.c_str(), 0);
}

Status IntentDraft::Append(std::span<const std::uint8_t> bytes) {
  HeldIntent::State& note = *state_->note;
  const Status written = posix::WriteAll(note.note.get(), bytes);
  if (written.ok()) note.payload_size += bytes.size();
  return written;
}

Result<HeldIntent> IntentDraft::Hold() && {
  // Taking the state disarms the draft's destructor, so each failure below has to delete the file
  // itself.
  const std::unique_ptr<State> draft = std::move(state_);
  const int folder = draft->note->folder.get();
  // The contents are synced before the final name appears; otherwise a crash could leave a visible
  // note with incomplete contents.
  Status shown = ::fsync(draft->note->note.get()) == 0 ? Status() : Status(LastError());
  if (shown.ok()) {
    // The lock belongs to the open file and not to its name, so it survives the rename.
    const int error = posix::RenameNoReplace(folder, draft->unfinished.c_str(), folder,
                                             draft->note->name.c_str());
    if (error != 0) shown = posix::ErrorOf(error);
  }
  if (!shown.ok()) {
    ::unlinkat(folder, draft->unfinished.c_str(), 0);
    return shown.error();
  }
  // Shown for good before the step begins; a folder that cannot be synchronised says EINVAL.
  if (::fsync(folder) != 0 && errno != EINVAL) {
    // Saved first, because unlinkat may overwrite errno.
    const std::error_code error = LastError();
    ::unlinkat(folder, draft->note->name.c_str(), 0);
    return error;
  }
  return IntentAccess::Make(std::move(draft->note));
}

Result<IntentDraft> DraftIntent(const IntentRecord& record) {
  auto folder = posix::OpenStateFolder();
  if (!folder.ok()) return folder.error();
  auto note = std::make_unique<HeldIntent::State>();
  note->name = posix::FreshStateName(kNotePrefix);
  // The leading dot makes this match kUnfinishedPrefix, so recovery deletes such a file instead of
  // acting on it.
  std::string unfinished = "." + note->name;
  note->note = UniqueFd(::openat(folder->get(), unfinished.c_str(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!note->note) return LastError();
  // The blank line ends the fields; the note's own bytes follow it.
  const std::string text = EncodeIntent(record) + "\n";
  // Locked before anything is written, so that recovery in another instance passes over a
  // half-written draft.
  Status written = ::flock(note->note.get(), LOCK_EX) == 0 ? Status() : Status(LastError());
  if (written.ok()) {
    written = posix::WriteAll(note->note.get(),
                              {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
  if (!written.ok()) {
    ::unlinkat(folder->get(), unfinished.c_str(), 0);
    return written.error();
  }
  note->payload_offset = text.size();
  // Moved only now, as the failure paths above still need the folder.
  note->folder = std::move(*folder);
  return IntentAccess::Make(std::make_unique<IntentDraft::State>(
      IntentDraft::State{std::move(note), std::move(unfinished)}));
}

std::vector<std::u16string> RecoverIntents() {
  std::vector<std::u16string> lines;
  const auto folder = posix::OpenStateFolder();
  if (!folder.ok()) return lines;
  for (const std::string& name : posix::Names(folder->get())) {
    if (name.starts_with(posix::kRunJournalPrefix)) {
      const StepRecovery done = posix::RecoverRunJournal(folder->get(), name);
      if (!done.line.empty()) lines.push_back(done.line);
      continue;
    }
    const bool note = name.starts_with(kNotePrefix);
    if (!note && !name.starts_with(kUnfinishedPrefix)) continue;
    // Stays open to the end of the loop body, which keeps the lock through recovery and deletion
    // and lets PayloadOf read through it.
    const UniqueFd fd(::openat(folder->get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd || !posix::TakeLock(fd.get())) continue;
    struct stat status {};
    // Removed by its instance since the listing: its step is over.
    if (::fstat(fd.get(), &status) != 0 || status.st_nlink == 0 || !S_ISREG(status.st_mode)) {
      continue;
    }
    // A note never shown under its name: its step had not begun.
    if (!note) {
      ::unlinkat(folder->get(), name.c_str(), 0);
      continue;
    }
    const auto bytes = posix::ReadUpTo(fd.get(), kMaxNote);
    if (!bytes.ok()) continue;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const std::uint64_t offset = IntentPayloadOffset(text);
    const std::u16string shown = PathFromNative(posix::StateFolderPath() + "/" + name);
    const auto record = DecodeIntent(text);
    // Text that doesn't decode gets a default StepRecovery, whose keep_note then decides whether
    // the file stays.
    const StepRecovery done =
        record ? posix::RecoverStep(*record,
                                    PayloadOf(fd.get(), offset,
                                              static_cast<std::uint64_t>(status.st_size) - offset),
                                    shown)
               : StepRecovery{};
    if (!done.line.empty()) lines.push_back(done.line);
    if (!done.keep_note) ::unlinkat(folder->get(), name.c_str(), 0);
  }
  return lines;
}

}  // namespace stampwise::platform
