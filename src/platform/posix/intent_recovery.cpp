/*
 * Notes a rename or a temporary file on disk, and later uses the note to complete or reverse what
 * was left behind. The Note functions store the folder's path and inode with the names involved.
 * RecoverStep picks the recovery by the record's kind; the two naming steps first reopen the
 * folder and check that it is still the same one. From them, an empty text means there was nothing
 * to do, and an error means the step could not be settled.
 */
#include "platform/posix/intent_recovery.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/entry_status.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_state.h"
#include "platform/posix/journal_target.h"
#include "platform/posix/rename_no_replace.h"
#include "platform/posix/unique_fd.h"
#include "platform/text.h"

namespace stampwise::platform::posix {

namespace {

// These keys are stored in the notes: after a change, recovery would answer EINVAL for notes
// already on disk.
constexpr const char* kFolder = "folder";
constexpr const char* kFolderVolume = "folder-volume";
constexpr const char* kFolderIndex = "folder-index";
constexpr const char* kVolume = "volume";
constexpr const char* kIndex = "index";
constexpr const char* kFrom = "from";
constexpr const char* kTo = "to";
constexpr const char* kTemporary = "temporary";
constexpr const char* kName = "name";

// Takes the path from the descriptor, so the note names the folder that is actually open.
Result<IntentRecord> FolderRecord(std::string_view kind, int dir_fd) {
  auto path = RealPath(dir_fd);
  if (!path.ok()) return path.error();
  const auto status = StatOpenFile(dir_fd);
  if (!status) return LastError();
  IntentRecord record{std::string(kind), {}};
  record.fields = {{kFolder, *path},
                   {kFolderVolume, std::to_string(status->device)},
                   {kFolderIndex, std::to_string(status->inode)}};
  return record;
}

// Accepts digits alone: a missing or empty field, a sign or a space gives nothing, which callers
// answer with EINVAL. "407" builds up as 4, 40, 407.
std::optional<std::uint64_t> Number(const IntentRecord& record, const char* name) {
  const std::string* text = record.Field(name);
  if (text == nullptr || text->empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// The noted folder, only while it is the one noted. Its inode is compared, not its device: a
// volume mounted again (after a crash, a reboot) may come back under another device number.
Result<UniqueFd> OpenNotedFolder(const IntentRecord& record) {
  const std::string* path = record.Field(kFolder);
  const auto volume = Number(record, kFolderVolume);
  const auto index = Number(record, kFolderIndex);
  if (path == nullptr || !volume || !index) return ErrorOf(EINVAL);
  UniqueFd folder(::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return LastError();
  const auto status = StatOpenFile(folder.get());
  if (!status) return LastError();
  // Another folder may now stand at the same path, and its entries must not be touched.
  if (status->inode != *index) return FileError::ItemReplaced;
  return folder;
}

// Dereferences the folder field unchecked, so call it only after OpenNotedFolder has succeeded
// with this record.
std::u16string Shown(const IntentRecord& record, const std::string& name) {
  return PathFromNative(*record.Field(kFolder) + "/" + name);
}

// Tries forward first, then back: the item under the temporary name goes to its new name, or to
// its old one if the new one is taken. Neither move replaces an existing entry, so with both names
// taken the item stays where it is and the error is returned.
Result<std::u16string> RecoverRename(const IntentRecord& record) {
  auto folder = OpenNotedFolder(record);
  // A folder that has gone took the temporary name with it.
  if (!folder.ok())
    return folder.error() == std::errc::no_such_file_or_directory
               ? Result<std::u16string>(u"")
               : Result<std::u16string>(folder.error());
  const std::string* from = record.Field(kFrom);
  const std::string* to = record.Field(kTo);
  const std::string* temporary = record.Field(kTemporary);
  const auto volume = Number(record, kVolume);
  const auto index = Number(record, kIndex);
  if (from == nullptr || to == nullptr || temporary == nullptr || !volume || !index) {
    return ErrorOf(EINVAL);
  }
  const auto held = StatEntry(folder->get(), temporary->c_str());
  // Nothing under the temporary name (the step was done or undone), or something else.
  if (!held || held->inode != *index) return std::u16string();
  const int finished =
      RenameNoReplace(folder->get(), temporary->c_str(), folder->get(), to->c_str());
  if (finished == 0) return u"finished the interrupted rename of " + Shown(record, *to);
  // Only a taken target is a reason to go back; after another error the item keeps its temporary
  // name.
  if (finished != EEXIST) return ErrorOf(finished);
  const int undone =
      RenameNoReplace(folder->get(), temporary->c_str(), folder->get(), from->c_str());
  if (undone != 0) return ErrorOf(undone);
  return u"undid the interrupted rename of " + Shown(record, *from);
}

Result<std::u16string> RecoverTemporaryFile(const IntentRecord& record) {
  auto folder = OpenNotedFolder(record);
  if (!folder.ok())
    return folder.error() == std::errc::no_such_file_or_directory
               ? Result<std::u16string>(u"")
               : Result<std::u16string>(folder.error());
  const std::string* name = record.Field(kName);
  if (name == nullptr) return ErrorOf(EINVAL);
  const auto status = StatEntry(folder->get(), name->c_str());
  // A missing file counts as done. The note holds no inode for the file, so folder, name and file
  // type are all that is matched.
  if (!status || !S_ISREG(status->mode)) return std::u16string();
  if (::unlinkat(folder->get(), name->c_str(), 0) != 0) return LastError();
  return u"removed the temporary file " + Shown(record, *name) + u" of an interrupted run";
}

Result<std::u16string> RecoverNamingStep(const IntentRecord& record) {
  if (record.kind == kIntentRename) return RecoverRename(record);
  if (record.kind == kIntentTemporary) return RecoverTemporaryFile(record);
  // A step of a later version: left for it.
  return ErrorOf(ENOTSUP);
}

}  // namespace

// The item's identity goes into the note so that RecoverRename can tell it from something else
// found under the temporary name.
Result<HeldIntent> NoteRename(int dir_fd, const std::string& from, const std::string& to,
                              const std::string& temporary, const FileIdentity& item) {
  auto record = FolderRecord(kIntentRename, dir_fd);
  if (!record.ok()) return record.error();
  record->fields.insert(record->fields.end(), {{kFrom, from},
                                               {kTo, to},
                                               {kTemporary, temporary},
                                               {kVolume, std::to_string(item.volume)},
                                               {kIndex, std::to_string(item.index)}});
  return NoteIntent(*record);
}

Result<HeldIntent> NoteTemporaryFile(int dir_fd, const std::string& name) {
  auto record = FolderRecord(kIntentTemporary, dir_fd);
  if (!record.ok()) return record.error();
  record->fields.emplace_back(kName, name);
  return NoteIntent(*record);
}

StepRecovery RecoverStep(const IntentRecord& record, const IntentPayload& payload,
                         std::u16string_view note) {
  // Only journal steps use the payload; naming steps are described by their fields alone.
  if (record.kind == kIntentJournal) return RecoverJournal(record, payload, note, OpenJournalled);
  return RecoveryOf(RecoverNamingStep(record), note);
}

}  // namespace stampwise::platform::posix
