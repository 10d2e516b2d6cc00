#pragma once
// The steps the POSIX backend notes before it makes a temporary name, and how a later start
// finishes or undoes them.
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/intent.h"
#include "platform/status.h"

namespace stampwise::platform::posix {

// The note of a rename of from to to in the folder dir_fd through the name temporary.
[[nodiscard]] Result<HeldIntent> NoteRename(int dir_fd, const std::string& from,
                                            const std::string& to, const std::string& temporary,
                                            const FileIdentity& item);
// The note of a temporary file name in the folder dir_fd.
[[nodiscard]] Result<HeldIntent> NoteTemporaryFile(int dir_fd, const std::string& name);

// Finishes or undoes the step of one note, shown as note, which carries payload after its fields.
[[nodiscard]] StepRecovery RecoverStep(const IntentRecord& record, const IntentPayload& payload,
                                       std::u16string_view note);

}  // namespace stampwise::platform::posix
