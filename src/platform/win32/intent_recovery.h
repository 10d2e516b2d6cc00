#pragma once
// The steps the Win32 backend notes before it makes a temporary name, and how a later start
// finishes or undoes them.
#include <string>
#include <string_view>

#include "platform/intent.h"
#include "platform/status.h"

namespace stampwise::platform::win32 {

// The note of a rename of from to to through temporary (full paths).
[[nodiscard]] Result<HeldIntent> NoteRename(const std::u16string& from, const std::u16string& to,
                                            const std::u16string& temporary);
// The note of a temporary file (its full path).
[[nodiscard]] Result<HeldIntent> NoteTemporaryFile(const std::u16string& path);

// Finishes or undoes the step of one note, shown as note, which carries payload after its fields.
[[nodiscard]] StepRecovery RecoverStep(const IntentRecord& record, const IntentPayload& payload,
                                       std::u16string_view note);

}  // namespace stampwise::platform::win32
