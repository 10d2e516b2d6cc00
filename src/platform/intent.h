#pragma once
// Steps that leave a temporary name behind when the program is killed (the first half of a
// two-step rename, a temporary file) are noted first, in an intent file in the user's state
// folder ($XDG_STATE_HOME/stampwise/; on Windows %LOCALAPPDATA%\Stampwise\State). The note is
// held (flock; on Windows a handle shared with nobody) while the step goes on and removed when
// it is done. At every start, before anything else, either program finishes or undoes the steps
// whose notes no running instance holds. A kind is a word naming the step; later kinds (the
// photo journal) add their own fields and recovery.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace stampwise::platform {

inline constexpr std::string_view kIntentRename = "rename";        // a two-step rename
inline constexpr std::string_view kIntentTemporary = "temporary";  // a temporary file

struct IntentRecord {
  std::string kind;
  // Names and values; values are any bytes (paths as the system spells them).
  std::vector<std::pair<std::string, std::string>> fields;

  const std::string* Field(std::string_view name) const;
  bool operator==(const IntentRecord&) const = default;
};

// The text of a note, and back; nullopt for a text that is no note.
std::string EncodeIntent(const IntentRecord& record);
std::optional<IntentRecord> DecodeIntent(std::string_view text);

class HeldIntent {
 public:
  HeldIntent(HeldIntent&&) noexcept;
  HeldIntent& operator=(HeldIntent&&) noexcept;
  ~HeldIntent();  // the step is over: the note goes

  struct State;  // the backend's

 private:
  explicit HeldIntent(std::unique_ptr<State> state);
  friend struct IntentAccess;

  std::unique_ptr<State> state_;
};

// Writes the note and holds it; the step may begin once this succeeded.
[[nodiscard]] Result<HeldIntent> NoteIntent(const IntentRecord& record);

// Finishes or undoes every step whose note no running instance holds; a line for each, saying
// what was done. Nothing when there is nothing to do.
std::vector<std::u16string> RecoverIntents();

}  // namespace stampwise::platform
