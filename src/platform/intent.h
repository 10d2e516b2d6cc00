#pragma once
// Steps that leave a temporary name behind when the program is killed (the first half of a
// two-step rename, a temporary file) are noted first, in an intent file in the user's state
// folder ($XDG_STATE_HOME/stampwise/; on Windows %LOCALAPPDATA%\Stampwise\State). The note is
// held (flock; on Windows a handle shared with nobody) while the step goes on and removed when
// it is done. At every start, before anything else, either program finishes or undoes the steps
// whose notes no running instance holds. A kind is a word naming the step, with fields and
// recovery of its own; a note may carry bytes after its fields (a journal's saved bytes).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace stampwise::platform {

inline constexpr std::string_view kIntentRename = "rename";        // a two-step rename
inline constexpr std::string_view kIntentTemporary = "temporary";  // a temporary file
inline constexpr std::string_view kIntentJournal = "journal";      // a write over a file in place

struct IntentRecord {
  std::string kind;
  // Names and values; values are any bytes (paths as the system spells them).
  std::vector<std::pair<std::string, std::string>> fields;

  [[nodiscard]] const std::string* Field(std::string_view name) const;
  bool operator==(const IntentRecord&) const = default;
};

// The text of a note's fields, and back; nullopt for a text that is no note. The fields end at
// the text's end or at a blank line, after which the note's own bytes follow.
std::string EncodeIntent(const IntentRecord& record);
std::optional<IntentRecord> DecodeIntent(std::string_view text);
// Where the bytes after the fields begin (the text's end when there is no blank line).
std::size_t IntentPayloadOffset(std::string_view text);

// The bytes a note carries after its fields.
struct IntentPayload {
  std::uint64_t size = 0;
  // Fills into from offset; fails when the note holds fewer bytes.
  std::function<Status(std::uint64_t offset, std::span<std::uint8_t> into)> read;
};

class HeldIntent {
 public:
  HeldIntent(HeldIntent&&) noexcept;
  HeldIntent& operator=(HeldIntent&&) noexcept;
  ~HeldIntent();  // the step is over: the note goes

  // What the note carries; valid while the note is held.
  [[nodiscard]] IntentPayload Payload() const;
  // The step could not be finished or undone now: the note stays for the next start, which
  // may take it once this object is gone.
  void LeaveForRecovery() &&;

  struct State;  // the backend's

 private:
  explicit HeldIntent(std::unique_ptr<State> state);
  friend struct IntentAccess;

  std::unique_ptr<State> state_;
};

// A note being written, which no start takes: dropped, it goes.
class IntentDraft {
 public:
  IntentDraft(IntentDraft&&) noexcept;
  IntentDraft& operator=(IntentDraft&&) noexcept;
  ~IntentDraft();

  // Adds bytes after the fields.
  [[nodiscard]] Status Append(std::span<const std::uint8_t> bytes);
  // Flushes the note and shows it to later starts; the step may begin once this succeeded.
  [[nodiscard]] Result<HeldIntent> Hold() &&;

  struct State;  // the backend's

 private:
  explicit IntentDraft(std::unique_ptr<State> state);
  friend struct IntentAccess;

  std::unique_ptr<State> state_;
};

[[nodiscard]] Result<IntentDraft> DraftIntent(const IntentRecord& record);

// Writes the note and holds it; the step may begin once this succeeded.
[[nodiscard]] Result<HeldIntent> NoteIntent(const IntentRecord& record);

// Finishes or undoes every step whose note no running instance holds; a line for each, saying
// what was done, or why a note was kept. Nothing when there is nothing to do.
std::vector<std::u16string> RecoverIntents();

// What a start made of one note.
struct StepRecovery {
  std::u16string line;     // what was done, or why nothing was; empty when nothing was left
  bool keep_note = false;  // nothing could be done now: the note waits for a later start
};

// A step's own account of what was done, or its failure: then the note shown as note is kept,
// and said so.
StepRecovery RecoveryOf(const Result<std::u16string>& done, std::u16string_view note);

}  // namespace stampwise::platform
