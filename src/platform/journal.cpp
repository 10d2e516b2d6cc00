/*
 * Changes a file in place so that an interrupted write can be undone. The write path copies the
 * bytes it will destroy into a note, shows the note, and only then touches the file; a failure
 * after that puts the old contents back at once. The recovery path decodes a note left by an
 * earlier run, checks that its size and the file now at the path still fit it, and runs the same
 * put-back. Both rely on the saved ranges lying in the note back to back, in the order the record
 * lists them.
 */
#include "platform/journal.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/journal_test_hooks.h"
#include "platform/text.h"

namespace stampwise::platform {

namespace {

using test_hooks::JournalPoint;

constexpr const char* kPath = "path";
constexpr const char* kVolume = "volume";
constexpr const char* kIndex = "index";
constexpr const char* kBorn = "born";  // left out where the volume keeps no birth time
constexpr const char* kModified = "modified";
constexpr const char* kLength = "length";
constexpr const char* kNewLength = "new-length";
constexpr const char* kSaved = "saved";  // offset+length of each saved range, comma-separated

// Bytes moved at a time between a file and its journal, so that a large photo is never held twice.
constexpr std::size_t kCopyChunk = std::size_t{256} * 1024;

void Reached(JournalPoint point) {
  if (test_hooks::at_journal_point) test_hooks::at_journal_point(point);
}

// The whole text must be one number: from_chars stops at the first character that is no digit, so
// "12x" is caught by the end check, and a value over 64 bits comes back as an error.
std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> NumberField(const IntentRecord& record, const char* name) {
  const std::string* text = record.Field(name);
  return text ? Number(*text) : std::nullopt;
}

// Ranges of 16 bytes at 0 and 8 bytes at 4096 become "0+16,4096+8". No ranges give an empty text,
// which SavedRanges reads back as an empty list.
std::string SavedText(const std::vector<ByteRange>& saved) {
  std::string text;
  for (const ByteRange& range : saved) {
    if (!text.empty()) text += ',';
    text += std::to_string(range.offset) + "+" + std::to_string(range.length);
  }
  return text;
}

std::optional<std::vector<ByteRange>> SavedRanges(std::string_view text) {
  std::vector<ByteRange> saved;
  while (!text.empty()) {
    // find gives npos for the last item; the two min calls then take the rest of the text and
    // remove no more than is there. In "0+16,4096+8" the first comma is at 4 and five characters
    // go; the last item takes all six that remain.
    const std::size_t comma = std::min(text.find(','), text.size());
    const std::string_view item = text.substr(0, comma);
    text.remove_prefix(std::min(comma + 1, text.size()));
    const std::size_t plus = item.find('+');
    if (plus == std::string_view::npos) return std::nullopt;
    const auto offset = Number(item.substr(0, plus));
    const auto length = Number(item.substr(plus + 1));
    // A range whose end does not fit in 64 bits is refused, so that adding to its offset while
    // putting bytes back cannot wrap round.
    if (!offset || !length || *length > UINT64_MAX - *offset) return std::nullopt;
    saved.push_back({*offset, *length});
  }
  return saved;
}

std::uint64_t SavedSize(const JournalRecord& journal) {
  std::uint64_t size = 0;
  for (const ByteRange& range : journal.saved) size += range.length;
  return size;
}

// Runs piece(done, count) over length bytes in chunks of at most kCopyChunk.
template <typename Piece>
Status InChunks(std::uint64_t length, std::vector<std::uint8_t>& buffer, const Piece& piece) {
  for (std::uint64_t done = 0; done < length;) {
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, length - done)));
    if (const Status moved = piece(done); !moved.ok()) return moved;
    done += buffer.size();
  }
  return {};
}

// Appends the ranges in list order with nothing between them. PutBack finds each one by adding up
// the lengths before it, so the order must be the same in both.
Status SaveOriginal(const JournalTarget& target, const std::vector<ByteRange>& saved,
                    JournalNote& note) {
  std::vector<std::uint8_t> buffer;
  for (const ByteRange& range : saved) {
    const Status copied = InChunks(range.length, buffer, [&](std::uint64_t done) {
      const Status read = target.ReadAt(range.offset + done, buffer);
      return read.ok() ? note.Append(buffer) : read;
    });
    if (!copied.ok()) return copied;
  }
  return {};
}

// Here length is the file's length before the write. Growing comes before the spans and cutting
// after them; an unchanged length skips both. The flush must succeed too, because the note is
// retired once this reports success, and the old bytes are then gone for good.
Status Apply(JournalTarget& target, const ContentsChange& change, std::uint64_t length) {
  if (change.new_length > length) {
    if (const Status grown = target.Grow(change.new_length); !grown.ok()) return grown;
    Reached(JournalPoint::FileGrown);
  }
  for (const ContentsSpan& span : change.spans) {
    if (const Status written = target.WriteAt(span.offset, span.bytes); !written.ok()) {
      return written;
    }
    Reached(JournalPoint::SpanWritten);
  }
  if (change.new_length < length) {
    if (const Status cut = target.SetLength(change.new_length); !cut.ok()) return cut;
    Reached(JournalPoint::FileCut);
  }
  if (const Status flushed = target.Flush(); !flushed.ok()) return flushed;
  Reached(JournalPoint::FileFlushed);
  return {};
}

// For use only before PutBack has begun, since the line says that nothing was written.
StepRecovery Kept(std::u16string_view note, const JournalRecord& journal, std::u16string_view why) {
  return {u"kept the journal " + std::u16string(note) + u" of an interrupted write to " +
              PathFromNative(journal.subject.path) + u": " + std::u16string(why) +
              u"; nothing was written",
          true};
}

// A draft until shown, then the held note.
class OwnNote final : public JournalNote {
 public:
  explicit OwnNote(IntentDraft draft) : draft_(std::move(draft)) {}

  Status Append(std::span<const std::uint8_t> bytes) override { return draft_->Append(bytes); }

  Status Show() override {
    // Hold uses up the draft whether it succeeds or not, so the draft is cleared either way and
    // Append must not be called afterwards.
    auto held = std::move(*draft_).Hold();
    draft_.reset();
    if (!held.ok()) return held.error();
    held_.emplace(std::move(*held));
    return {};
  }

  // Needs a Show that succeeded; before that held_ is empty.
  IntentPayload Payload() const override { return held_->Payload(); }

  void LeaveForRecovery() override {
    if (held_) std::move(*held_).LeaveForRecovery();
  }

 private:
  std::optional<IntentDraft> draft_;
  std::optional<HeldIntent> held_;
};

}  // namespace

Result<std::unique_ptr<JournalNote>> OwnJournalNote(const IntentRecord& record) {
  auto draft = DraftIntent(record);
  if (!draft.ok()) return draft.error();
  return std::unique_ptr<JournalNote>(std::make_unique<OwnNote>(std::move(*draft)));
}

IntentRecord EncodeJournal(const JournalRecord& journal) {
  IntentRecord record{std::string(kIntentJournal),
                      {{kPath, journal.subject.path},
                       {kVolume, std::to_string(journal.subject.identity.volume)},
                       {kIndex, std::to_string(journal.subject.identity.index)},
                       {kModified, std::to_string(journal.subject.modified)},
                       {kLength, std::to_string(journal.length)},
                       {kNewLength, std::to_string(journal.new_length)},
                       {kSaved, SavedText(journal.saved)}}};
  if (journal.subject.born)
    record.fields.emplace_back(kBorn, std::to_string(*journal.subject.born));
  return record;
}

std::optional<JournalRecord> DecodeJournal(const IntentRecord& record) {
  const std::string* path = record.Field(kPath);
  const std::string* saved_text = record.Field(kSaved);
  const auto volume = NumberField(record, kVolume);
  const auto index = NumberField(record, kIndex);
  const auto modified = NumberField(record, kModified);
  const auto length = NumberField(record, kLength);
  const auto new_length = NumberField(record, kNewLength);
  if (record.kind != kIntentJournal || !path || !saved_text || !volume || !index || !modified ||
      !length || !new_length) {
    return std::nullopt;
  }
  auto saved = SavedRanges(*saved_text);
  const auto born = NumberField(record, kBorn);
  // A missing birth time is allowed, but one that cannot be read is not: taken as missing, it
  // would quietly switch off the birth time check in MayBeJournalled.
  if (!saved || (record.Field(kBorn) && !born)) return std::nullopt;
  return JournalRecord{
      {*path, {*volume, *index}, born, *modified}, *length, *new_length, std::move(*saved)};
}

Status WriteThroughJournal(JournalTarget& target, const JournalSubject& subject,
                           const ContentsChange& change, const OpenJournalNote& open_note) {
  const auto length = target.Length();
  if (!length.ok()) return length.error();
  // Checked against the length just read and before a note is opened, so a refused change leaves
  // nothing to undo.
  if (!IsWellFormed(change, *length)) return std::make_error_code(std::errc::invalid_argument);
  const JournalRecord journal{subject, *length, change.new_length,
                              ChangedOriginalBytes(change, *length)};
  if (journal.saved.empty() && change.spans.empty()) return {};
  auto note = open_note(EncodeJournal(journal));
  if (!note.ok()) return note.error();
  // The file is still untouched here and at Show, so a failure in either returns without putting
  // anything back.
  if (const Status saved = SaveOriginal(target, journal.saved, **note); !saved.ok()) return saved;
  Reached(JournalPoint::SavedBytesWritten);
  if (const Status shown = (*note)->Show(); !shown.ok()) return shown;
  Reached(JournalPoint::JournalShown);
  const Status written = Apply(target, change, *length);
  // The old contents come back at once; when even that fails, the next start puts them back.
  if (!written.ok() && !PutBack(target, journal, (*note)->Payload()).ok()) {
    (*note)->LeaveForRecovery();
  }
  // The write's own error is returned even when the old contents came back, so success means that
  // the new contents are in the file.
  return written;
}

// An interrupted write can stop at a length between the old and the new one. With 1000 before and
// 1400 after, 1200 passes, while 900 or 1500 means that something else has changed the file. A
// birth time unknown on either side does not count against it.
bool MayBeJournalled(const JournalRecord& journal, const JournalTarget& found,
                     std::uint64_t length) {
  const std::optional<FileTime> born = found.Born();
  return found.Identity().index == journal.subject.identity.index &&
         (!born || !journal.subject.born || *born == *journal.subject.born) &&
         length >= std::min(journal.length, journal.new_length) &&
         length <= std::max(journal.length, journal.new_length);
}

// Only reads from the note, so a put-back that was itself interrupted can be run again from the
// start with the same bytes.
Status PutBack(JournalTarget& target, const JournalRecord& journal, const IntentPayload& saved) {
  std::vector<std::uint8_t> buffer;
  std::uint64_t from = 0;
  for (const ByteRange& range : journal.saved) {
    const Status copied = InChunks(range.length, buffer, [&](std::uint64_t done) {
      const Status read = saved.read(from + done, buffer);
      return read.ok() ? target.WriteAt(range.offset + done, buffer) : read;
    });
    if (!copied.ok()) return copied;
    // Moves to where the next range starts in the note, not in the file: after a first range of 16
    // bytes, the second is read from 16, wherever it belongs in the file.
    from += range.length;
  }
  // Drops what the write added at the end. It follows the range writes, which bring back bytes
  // that had been cut off.
  if (const Status cut = target.SetLength(journal.length); !cut.ok()) return cut;
  // Comes after the writes and the length change, since those would give the file a new modified
  // time.
  if (const Status stamped = target.SetModified(journal.subject.modified); !stamped.ok()) {
    return stamped;
  }
  return target.Flush();
}

// Each check comes before the first write into the file, and each one that fails keeps the note,
// except for a note cut short, which is let go without a line.
StepRecovery RecoverJournal(const IntentRecord& record, const IntentPayload& saved,
                            std::u16string_view note, const OpenJournalled& open) {
  const auto journal = DecodeJournal(record);
  if (!journal) return {u"kept the journal " + std::u16string(note) + u": it cannot be read", true};
  // Cut short: never shown, so its file was never touched.
  if (saved.size < SavedSize(*journal)) return {};
  // With more bytes than the ranges account for, the fields and the bytes disagree, so the ranges
  // cannot be relied on to say where the bytes belong.
  if (saved.size > SavedSize(*journal)) return Kept(note, *journal, u"the journal is damaged");
  auto target = open(journal->subject);
  if (!target.ok()) {
    // The note is kept because the file may be back at a later start, once its volume is mounted.
    if (target.error() == std::errc::no_such_file_or_directory ||
        target.error() == std::errc::not_a_directory) {
      return Kept(note, *journal, u"the file is missing, or its volume is not mounted");
    }
    if (target.error() == FileError::NotRegularFile) {
      return Kept(note, *journal, u"it names something else now");
    }
    return Kept(note, *journal, FromUtf8(target.error().message()));
  }
  const auto length = (*target)->Length();
  if (!length.ok()) return Kept(note, *journal, FromUtf8(length.error().message()));
  if (!MayBeJournalled(*journal, **target, *length)) {
    return Kept(note, *journal, u"the file there is no longer the one it was written for");
  }
  // Some ranges may already be written when this fails, so the line does not say that nothing was
  // written, and the note stays for another try.
  if (const Status put = PutBack(**target, *journal, saved); !put.ok()) {
    return {u"could not put back " + PathFromNative(journal->subject.path) +
                u" after an interrupted write (the journal " + std::u16string(note) +
                u" is kept): " + FromUtf8(put.error().message()),
            true};
  }
  return {u"put back " + PathFromNative(journal->subject.path) +
              u" as it was before an interrupted write",
          false};
}

}  // namespace stampwise::platform
