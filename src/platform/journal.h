#pragma once
// The recovery journal of a write over a file in place, shared by the backends. Before the first
// byte changes, the original bytes the change overwrites or cuts off, and the original length,
// are saved and flushed into a note of kind "journal" with the file's path, identity and modified
// stamp; then the new bytes are written, the file gets its new length and is flushed, and the
// note goes. A start that finds the note unheld puts the original back, bytes and length, but
// only into the file it was written for.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/contents_change.h"
#include "platform/file_system.h"
#include "platform/intent.h"
#include "platform/status.h"

namespace stampwise::platform {

// The file a journalled write changes, as its backend reaches it.
class JournalTarget {
 public:
  virtual ~JournalTarget() = default;

  [[nodiscard]] virtual FileIdentity Identity() const = 0;
  [[nodiscard]] virtual std::optional<FileTime> Born() const = 0;
  [[nodiscard]] virtual Result<std::uint64_t> Length() const = 0;
  // Fills into from offset; fails when the file ends first.
  [[nodiscard]] virtual Status ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
  // May write past the end.
  [[nodiscard]] virtual Status WriteAt(std::uint64_t offset,
                                       std::span<const std::uint8_t> bytes) = 0;
  // Grows the file to length, taking its room first where the system can, so that a full
  // volume refuses before any byte changes.
  [[nodiscard]] virtual Status Grow(std::uint64_t length) = 0;
  [[nodiscard]] virtual Status SetLength(std::uint64_t length) = 0;
  [[nodiscard]] virtual Status SetModified(FileTime modified) = 0;
  [[nodiscard]] virtual Status Flush() = 0;
};

// What a start checks before it writes into a file: the path it opens, and the file it must
// find there.
struct JournalSubject {
  std::string path;  // as the system spells it (UTF-8 on Windows)
  FileIdentity identity;
  // Where the volume keeps one: tells a new file that took a removed one's number from it.
  std::optional<FileTime> born;
  FileTime modified = 0;
};

struct JournalRecord {
  JournalSubject subject;
  std::uint64_t length = 0;      // before the write
  std::uint64_t new_length = 0;  // after it
  std::vector<ByteRange> saved;  // the original bytes the note carries, one after another
};

[[nodiscard]] IntentRecord EncodeJournal(const JournalRecord& journal);
[[nodiscard]] std::optional<JournalRecord> DecodeJournal(const IntentRecord& record);

// The note a journalled write keeps the original bytes in, wherever the backend keeps it: a note
// of its own in the state folder, or the journal a run keeps (platform/journal_session.h).
class JournalNote {
 public:
  virtual ~JournalNote() = default;  // after Show: the step is over, the note is retired

  // Adds bytes after the note's fields.
  [[nodiscard]] virtual Status Append(std::span<const std::uint8_t> bytes) = 0;
  // Flushes the note and shows it to later starts; the file may change once this succeeded.
  [[nodiscard]] virtual Status Show() = 0;
  // What the note carries; valid once shown.
  [[nodiscard]] virtual IntentPayload Payload() const = 0;
  // The write could not be finished or undone: the note stays for the next start.
  virtual void LeaveForRecovery() = 0;
};

// Opens the note of a write, its fields record, in which nothing is shown yet.
using OpenJournalNote = std::function<Result<std::unique_ptr<JournalNote>>(const IntentRecord&)>;

// A note of its own for each write (DraftIntent).
[[nodiscard]] Result<std::unique_ptr<JournalNote>> OwnJournalNote(const IntentRecord& record);

// Writes change over target, crash-safe as above, the original bytes in the note open_note
// gives. A failure leaves the old contents: put back at once, or, when even that fails, by the
// next start.
[[nodiscard]] Status WriteThroughJournal(JournalTarget& target, const JournalSubject& subject,
                                         const ContentsChange& change,
                                         const OpenJournalNote& open_note = OwnJournalNote);

// Whether a file found at the journal's path may be the one it was written for: the same index
// (the volume's number may change when it is mounted again), the same birth time where both are
// known, and a length the write could have left.
[[nodiscard]] bool MayBeJournalled(const JournalRecord& journal, const JournalTarget& found,
                                   std::uint64_t length);

// Writes the saved bytes back, gives the file its old length and modified stamp, and flushes it.
[[nodiscard]] Status PutBack(JournalTarget& target, const JournalRecord& journal,
                             const IntentPayload& saved);

// What a start does with the journal note shown as note: the backend opens what the path names
// now (a missing file fails with no_such_file_or_directory, anything but a regular file with
// FileError::NotRegularFile), which is checked and put back.
using OpenJournalled =
    std::function<Result<std::unique_ptr<JournalTarget>>(const JournalSubject& subject)>;
[[nodiscard]] StepRecovery RecoverJournal(const IntentRecord& record, const IntentPayload& saved,
                                          std::u16string_view note, const OpenJournalled& open);

}  // namespace stampwise::platform
