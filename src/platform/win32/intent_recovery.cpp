/*
 * Notes a rename or a temporary file before it is made, and on a later start settles what an
 * interrupted run left behind. The Note functions store full paths as UTF-8 fields, and
 * RecoverStep picks the recovery by the record's kind. Whether a file still exists under the noted
 * name decides if there is anything to do. An empty string as the result means there was nothing
 * to settle.
 */
#include "platform/win32/intent_recovery.h"

#include <windows.h>

#include "platform/text.h"
#include "platform/win32/folder_state.h"
#include "platform/win32/journal_target.h"
#include "platform/win32/wide.h"

namespace stampwise::platform::win32 {

namespace {

// These keys go into notes on disk and are looked up by a later start; after a change here, notes
// already written would fail as ERROR_INVALID_DATA.
constexpr const char* kFrom = "from";
constexpr const char* kTo = "to";
constexpr const char* kTemporary = "temporary";
constexpr const char* kPath = "path";

bool Exists(const std::u16string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Clears complete when the field is missing and never sets it, so a caller can start with true,
// fetch several fields and test once before it dereferences any.
const std::string* Field(const IntentRecord& record, const char* name, bool& complete) {
  const std::string* value = record.Field(name);
  if (value == nullptr) complete = false;
  return value;
}

Result<std::u16string> RecoverRename(const IntentRecord& record) {
  bool complete = true;
  const std::string* from = Field(record, kFrom, complete);
  const std::string* to = Field(record, kTo, complete);
  const std::string* temporary = Field(record, kTemporary, complete);
  if (!complete) return win32::Win32Error(ERROR_INVALID_DATA);
  const std::u16string step = FromUtf8(*temporary);
  // A file at the temporary name means the rename stopped halfway; otherwise it had not begun or
  // had already finished.
  if (!Exists(step)) return std::u16string();
  const std::u16string target = FromUtf8(*to);
  // MoveFileW does not replace an existing file, so a target taken meanwhile makes this fail and
  // the file goes back to its original name.
  if (MoveFileW(Wide(step).c_str(), Wide(target).c_str())) {
    return u"finished the interrupted rename of " + target;
  }
  const std::u16string original = FromUtf8(*from);
  if (!MoveFileW(Wide(step).c_str(), Wide(original).c_str())) return LastError();
  return u"undid the interrupted rename of " + original;
}

Result<std::u16string> RecoverTemporaryFile(const IntentRecord& record) {
  const std::string* path = record.Field(kPath);
  if (path == nullptr) return win32::Win32Error(ERROR_INVALID_DATA);
  const std::u16string file = FromUtf8(*path);
  if (!Exists(file)) return std::u16string();
  if (!DeleteFileW(Wide(file).c_str())) return LastError();
  return u"removed the temporary file " + file + u" of an interrupted run";
}

Result<std::u16string> RecoverNamingStep(const IntentRecord& record) {
  if (record.kind == kIntentRename) return RecoverRename(record);
  if (record.kind == kIntentTemporary) return RecoverTemporaryFile(record);
  // A step of a later version: left for it.
  return win32::Win32Error(ERROR_NOT_SUPPORTED);
}

}  // namespace

Result<HeldIntent> NoteRename(const std::u16string& from, const std::u16string& to,
                              const std::u16string& temporary) {
  return NoteIntent({std::string(kIntentRename),
                     {{kFrom, ToUtf8(from)}, {kTo, ToUtf8(to)}, {kTemporary, ToUtf8(temporary)}}});
}

Result<HeldIntent> NoteTemporaryFile(const std::u16string& path) {
  return NoteIntent({std::string(kIntentTemporary), {{kPath, ToUtf8(path)}}});
}

StepRecovery RecoverStep(const IntentRecord& record, const IntentPayload& payload,
                         std::u16string_view note) {
  // The journal step is the one that needs the payload and a way to reopen its file.
  if (record.kind == kIntentJournal) return RecoverJournal(record, payload, note, OpenJournalled);
  return RecoveryOf(RecoverNamingStep(record), note);
}

}  // namespace stampwise::platform::win32
