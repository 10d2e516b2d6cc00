#include "platform/journal_session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/journal_log.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/intent_recovery.h"
#include "platform/posix/journal_session.h"
#include "platform/posix/state_folder.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/user_folders.h"
#include "platform/text.h"

namespace stampwise::platform {

struct JournalSession::State {
  posix::UniqueFd folder;
  posix::UniqueFd journal;  // holds the lock; none until the first write, or after one was kept
  std::string name;
  std::uint64_t sequence = 0;
  bool busy = false;  // a note is open in it
  State* outer = nullptr;
};

namespace {

using posix::LastError;
using posix::UniqueFd;

thread_local JournalSession::State* current_session = nullptr;

// Far beyond the fields of any note.
constexpr std::size_t kMaxFields = std::size_t{1024} * 1024;
constexpr std::size_t kCheckChunk = std::size_t{256} * 1024;
// A note's small pieces are gathered up to this many for one write: a photo's note of a few
// kilobytes costs one; the large pieces of a rewrite's note are written as they come, uncopied.
constexpr std::size_t kHeldBytes = std::size_t{16} * 1024;
constexpr JournalHeaderBytes kRetired{};

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

IntentPayload PayloadOf(int fd, std::uint64_t offset, std::uint64_t size) {
  return {size, [fd, offset, size](std::uint64_t at, std::span<std::uint8_t> into) -> Status {
            if (at > size || into.size() > size - at) return posix::ErrorOf(EINVAL);
            return posix::ReadAt(fd, static_cast<off_t>(offset + at), into);
          }};
}

// Made, locked and shown in the state folder once, before its first note.
Status OpenJournal(JournalSession::State& session) {
  if (session.journal) return {};
  if (!session.folder) {
    auto folder = posix::OpenStateFolder();
    if (!folder.ok()) return folder.error();
    session.folder = std::move(*folder);
  }
  std::string name = posix::FreshStateName(posix::kRunJournalPrefix);
  UniqueFd journal(::openat(session.folder.get(), name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!journal) return LastError();
  Status shown = ::flock(journal.get(), LOCK_EX) == 0 ? Status() : Status(LastError());
  // A folder that cannot be synchronised says EINVAL.
  if (shown.ok() && ::fsync(session.folder.get()) != 0 && errno != EINVAL) shown = LastError();
  if (!shown.ok()) {
    ::unlinkat(session.folder.get(), name.c_str(), 0);
    return shown;
  }
  session.journal = std::move(journal);
  session.name = std::move(name);
  return {};
}

// A note written after the header's place; the header, written last and flushed with it, shows
// it. Gone, it is retired: its header is cleared, with no flush (as a removed note's name is).
class SessionNote final : public JournalNote {
 public:
  SessionNote(JournalSession::State& session, std::string fields)
      : session_(session),
        sequence_(++session.sequence),
        checksum_(sequence_),
        fields_size_(fields.size()) {
    session_.busy = true;
    status_ = Append(BytesOf(fields));
  }

  ~SessionNote() override {
    session_.busy = false;
    if (session_.journal && shown_) {
      (void)posix::WriteAll(session_.journal.get(), kRetired, 0);
    }
  }

  SessionNote(const SessionNote&) = delete;
  SessionNote& operator=(const SessionNote&) = delete;

  [[nodiscard]] Status Opened() const { return status_; }

  Status Append(std::span<const std::uint8_t> bytes) override {
    if (held_.size() + bytes.size() > kHeldBytes) {
      if (const Status written = WriteHeld(); !written.ok()) return written;
    }
    if (bytes.size() > kHeldBytes) {
      const Status written = posix::WriteAll(session_.journal.get(), bytes,
                                             static_cast<off_t>(kJournalHeaderSize + length_));
      if (!written.ok()) return written;
    } else {
      held_.insert(held_.end(), bytes.begin(), bytes.end());
    }
    checksum_.Add(bytes);
    length_ += bytes.size();
    return {};
  }

  Status Show() override {
    if (const Status written = WriteHeld(); !written.ok()) return written;
    const JournalHeaderBytes header =
        EncodeJournalHeader({sequence_, length_, checksum_.Value(length_)});
    if (const Status written = posix::WriteAll(session_.journal.get(), header, 0); !written.ok()) {
      return written;
    }
    shown_ = true;
    if (::fdatasync(session_.journal.get()) != 0) return LastError();
    return {};
  }

  IntentPayload Payload() const override {
    return PayloadOf(session_.journal.get(), kJournalHeaderSize + fields_size_,
                     length_ - fields_size_);
  }

  // The journal is left as it is, and the session's later writes get another.
  void LeaveForRecovery() override {
    session_.journal = UniqueFd();
    session_.name.clear();
  }

 private:
  // The bytes appended since the last write go after those written.
  Status WriteHeld() {
    if (held_.empty()) return {};
    const Status written =
        posix::WriteAll(session_.journal.get(), held_,
                        static_cast<off_t>(kJournalHeaderSize + length_ - held_.size()));
    if (written.ok()) held_.clear();
    return written;
  }

  JournalSession::State& session_;
  std::uint64_t sequence_;
  JournalChecksum checksum_;
  std::uint64_t fields_size_;
  std::uint64_t length_ = 0;
  std::vector<std::uint8_t> held_;  // appended since the last write, not yet in the journal
  bool shown_ = false;
  Status status_;
};

// Whether the note after header is whole: its bytes sum to the header's checksum.
bool IsWhole(int fd, const JournalHeader& header) {
  JournalChecksum checksum(header.sequence);
  std::vector<std::uint8_t> buffer;
  for (std::uint64_t done = 0; done < header.length;) {
    buffer.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(kCheckChunk, header.length - done)));
    if (!posix::ReadAt(fd, static_cast<off_t>(kJournalHeaderSize + done), buffer).ok()) {
      return false;
    }
    checksum.Add(buffer);
    done += buffer.size();
  }
  return checksum.Value(header.length) == header.checksum;
}

}  // namespace

JournalSession::JournalSession() : state_(std::make_unique<State>()) {
  state_->outer = current_session;
  current_session = state_.get();
}

JournalSession::~JournalSession() {
  current_session = state_->outer;
  if (state_->journal) ::unlinkat(state_->folder.get(), state_->name.c_str(), 0);
}

namespace posix {

Result<std::unique_ptr<JournalNote>> SessionOrOwnNote(const IntentRecord& record) {
  JournalSession::State* session = current_session;
  if (session == nullptr || session->busy) return OwnJournalNote(record);
  if (const Status opened = OpenJournal(*session); !opened.ok()) return opened.error();
  // The blank line ends the fields; the note's own bytes follow it.
  auto note = std::make_unique<SessionNote>(*session, EncodeIntent(record) + "\n");
  if (const Status opened = note->Opened(); !opened.ok()) return opened.error();
  return std::unique_ptr<JournalNote>(std::move(note));
}

StepRecovery RecoverRunJournal(int folder, const std::string& name) {
  const UniqueFd fd(::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (!fd || !TakeLock(fd.get())) return {};
  struct stat status {};
  // Removed by its run since the listing: its writes are over.
  if (::fstat(fd.get(), &status) != 0 || status.st_nlink == 0 || !S_ISREG(status.st_mode)) {
    return {};
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  JournalHeaderBytes bytes{};
  std::optional<JournalHeader> header;
  if (size >= kJournalHeaderSize && ReadAt(fd.get(), 0, bytes).ok()) {
    header = DecodeJournalHeader(bytes);
  }
  // Retired, or cut short before it was shown: its file was never touched, or is whole.
  if (!header || header->length > size - kJournalHeaderSize || !IsWhole(fd.get(), *header)) {
    ::unlinkat(folder, name.c_str(), 0);
    return {};
  }
  std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(header->length, kMaxFields)),
                   '\0');
  const std::span<std::uint8_t> into(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
  if (!ReadAt(fd.get(), kJournalHeaderSize, into).ok()) return {};
  const std::uint64_t offset = IntentPayloadOffset(text);
  const auto record = DecodeIntent(text);
  const std::u16string shown = PathFromNative(StateFolderPath() + "/" + name);
  if (!record) return {u"kept the journal " + shown + u": it cannot be read", true};
  const StepRecovery done = RecoverStep(
      *record, PayloadOf(fd.get(), kJournalHeaderSize + offset, header->length - offset), shown);
  if (!done.keep_note) ::unlinkat(folder, name.c_str(), 0);
  return done;
}

}  // namespace posix

}  // namespace stampwise::platform
