#pragma once
// The POSIX side of the run's journal (platform/journal_session.h).
#include <string>
#include <string_view>

#include "platform/intent.h"
#include "platform/journal.h"

namespace stampwise::platform::posix {

inline constexpr std::string_view kRunJournalPrefix = "journal-";

// The note of a journalled write on this thread: in the session's journal while one is held and
// free, else a note of its own.
[[nodiscard]] Result<std::unique_ptr<JournalNote>> SessionOrOwnNote(const IntentRecord& record);

// What a start does with the run's journal name in the state folder: nothing while its run holds
// it; a note cut short or retired goes without a word; a whole one is recovered as a note of its
// own would be, and kept when it must be.
[[nodiscard]] StepRecovery RecoverRunJournal(int folder, const std::string& name);

}  // namespace stampwise::platform::posix
