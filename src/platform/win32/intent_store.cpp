/*
 * Keeps notes of steps in progress as files in a per-user state folder, so that a later start can
 * settle what was cut short. DraftIntent writes the fields under a dotted name, Append adds
 * payload after them, and Hold flushes the file and renames it to its proper name. The note stays
 * open without sharing while its step runs, which is how RecoverIntents in another instance tells
 * a live note from an abandoned one. Destroying a draft or a held note deletes its file, unless
 * LeaveForRecovery was called.
 */
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/intent.h"
#include "platform/text.h"
#include "platform/win32/folder_state.h"
#include "platform/win32/intent_recovery.h"
#include "platform/win32/journal_target.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

// The payload starts at payload_offset, just after the blank line that ends the fields, and
// payload_size counts the bytes appended so far.
struct HeldIntent::State {
  win32::UniqueHandle note;  // shared with nobody: that is the hold
  std::wstring path;
  std::uint64_t payload_offset = 0;
  std::uint64_t payload_size = 0;
};

// Written under a name recovery passes over, then shown under its own.
struct IntentDraft::State {
  std::unique_ptr<HeldIntent::State> note;
  std::wstring unfinished;
};

// Builds the two handle types from their states for the free functions below, which do not use the
// constructors directly.
struct IntentAccess {
  static HeldIntent Make(std::unique_ptr<HeldIntent::State> state) {
    return HeldIntent(std::move(state));
  }
  static IntentDraft Make(std::unique_ptr<IntentDraft::State> state) {
    return IntentDraft(std::move(state));
  }
};

namespace {

using win32::LastError;
using win32::UniqueHandle;

constexpr const wchar_t* kNotePrefix = L"intent-";
constexpr const wchar_t* kUnfinishedPrefix = L".intent-";
// Caps how much of a note is read into memory to find its fields; a payload beyond it is still
// reached through the handle.
constexpr LONGLONG kMaxNote = 1024 * 1024;

// %LOCALAPPDATA%\Stampwise\State, made when missing.
std::wstring StateFolder() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH + 1);
  // When the buffer is too small the call returns the size it needs, which is above MAX_PATH, so a
  // cut-off value is refused like a missing one.
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring folder = std::wstring(base, length) + L"\\Stampwise";
  // CreateDirectoryW makes one level at a time, hence two calls. Their results are ignored because
  // an existing folder also counts as a failure; a folder that is really missing shows when a note
  // cannot be created in it.
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"\\State";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// The process id separates instances running at once, the tick count separates runs that get the
// same id, and the atomic counter separates notes made within one tick. The name must begin with
// kNotePrefix, or recovery would pass over it.
std::wstring FreshNoteName() {
  static std::atomic<unsigned> notes{0};
  return L"intent-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(notes++);
}

// The bytes after a note's fields, read through its handle.
IntentPayload PayloadOf(HANDLE note, std::uint64_t offset, std::uint64_t size) {
  return {size, [note, offset, size](std::uint64_t at, std::span<std::uint8_t> into) -> Status {
            // Testing at first keeps size - at from wrapping. With size 100 and at 90, a span of
            // 10 bytes passes and one of 11 is refused.
            if (at > size || into.size() > size - at) {
              return win32::Win32Error(ERROR_INVALID_PARAMETER);
            }
            return win32::ReadAt(note, offset + at, into);
          }};
}

}  // namespace

HeldIntent::HeldIntent(std::unique_ptr<State> state) : state_(std::move(state)) {}
HeldIntent::HeldIntent(HeldIntent&&) noexcept = default;
HeldIntent& HeldIntent::operator=(HeldIntent&&) noexcept = default;

HeldIntent::~HeldIntent() {
  if (!state_) return;
  // The handle shares nothing, not even deletion, so it must be closed before DeleteFileW can
  // succeed.
  state_->note = UniqueHandle();
  DeleteFileW(state_->path.c_str());
}

// The result reads through this note's raw handle, so it must not be used after the HeldIntent is
// gone.
IntentPayload HeldIntent::Payload() const {
  return PayloadOf(state_->note.get(), state_->payload_offset, state_->payload_size);
}

// Destroying the state closes the handle but leaves the file; the destructor then finds no state
// and does not delete it.
void HeldIntent::LeaveForRecovery() && { state_.reset(); }

IntentDraft::IntentDraft(std::unique_ptr<State> state) : state_(std::move(state)) {}
IntentDraft::IntentDraft(IntentDraft&&) noexcept = default;
IntentDraft& IntentDraft::operator=(IntentDraft&&) noexcept = default;

IntentDraft::~IntentDraft() {
  if (!state_) return;
  state_->note->note = UniqueHandle();
  DeleteFileW(state_->unfinished.c_str());
}

Status IntentDraft::Append(std::span<const std::uint8_t> bytes) {
  HeldIntent::State& note = *state_->note;
  const Status written =
      win32::WriteAt(note.note.get(), note.payload_offset + note.payload_size, bytes);
  // The size grows after a full write only, so bytes of a failed append are not counted and the
  // next append starts at the same place. With offset 120, appending 50 bytes makes the next one
  // start at 170.
  if (written.ok()) note.payload_size += bytes.size();
  return written;
}

Result<HeldIntent> IntentDraft::Hold() && {
  // Taking the state out leaves the destructor nothing to delete, so the failure path below has to
  // clean up itself.
  const std::unique_ptr<State> draft = std::move(state_);
  HANDLE note = draft->note->note.get();
  // Flushed before the rename, so that a note seen under its proper name has its contents on disk.
  Status shown = FlushFileBuffers(note) ? Status() : Status(LastError());
  if (shown.ok()) {
    // Renamed through the handle it holds, which nobody else may open meanwhile.
    const std::wstring& name = draft->note->path;
    // The zeroed buffer leaves the replace flag off, so an existing file of that name makes the
    // rename fail. The name length is given in bytes: 60 characters are 120.
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    if (!SetFileInformationByHandle(note, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size()))) {
      shown = LastError();
    }
  }
  if (!shown.ok()) {
    draft->note->note = UniqueHandle();
    DeleteFileW(draft->unfinished.c_str());
    return shown.error();
  }
  return IntentAccess::Make(std::move(draft->note));
}

Result<IntentDraft> DraftIntent(const IntentRecord& record) {
  const std::wstring folder = StateFolder();
  if (folder.empty()) return FileError::NoStateFolder;
  auto note = std::make_unique<HeldIntent::State>();
  const std::wstring name = FreshNoteName();
  note->path = folder + L"\\" + name;
  std::wstring unfinished = folder + L"\\." + name;
  // DELETE access is what later allows the rename through this handle, and CREATE_NEW refuses a
  // name already in use.
  note->note = UniqueHandle(CreateFileW(unfinished.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!note->note.valid()) return FileError::NoStateFolder;
  // The blank line ends the fields; the note's own bytes follow it.
  const std::string text = EncodeIntent(record) + "\n";
  const Status written = win32::WriteAt(
      note->note.get(), 0, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  if (!written.ok()) {
    note->note = UniqueHandle();
    DeleteFileW(unfinished.c_str());
    return written.error();
  }
  note->payload_offset = text.size();
  return IntentAccess::Make(std::make_unique<IntentDraft::State>(
      IntentDraft::State{std::move(note), std::move(unfinished)}));
}

std::vector<std::u16string> RecoverIntents() {
  std::vector<std::u16string> lines;
  const std::wstring folder = StateFolder();
  if (folder.empty()) return lines;
  // The names are gathered and the search closed first, since the loop below deletes files from
  // the same folder.
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  {
    win32::FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find.valid()) return lines;
    do {
      names.emplace_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
  }
  for (const std::wstring& name : names) {
    const bool shown = name.starts_with(kNotePrefix);
    if (!shown && !name.starts_with(kUnfinishedPrefix)) continue;
    const std::wstring path = folder + L"\\" + name;
    StepRecovery done;
    {
      // A note a running instance holds cannot be opened: its step goes on.
      UniqueHandle note(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!note.valid()) continue;
      LARGE_INTEGER size{};
      if (!GetFileSizeEx(note.get(), &size)) continue;
      std::string text(static_cast<std::size_t>(std::min<LONGLONG>(size.QuadPart, kMaxNote)), '\0');
      const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(text.data()),
                                          text.size());
      // A note that cannot be read is left in place for another start.
      if (shown && !win32::ReadAt(note.get(), 0, bytes).ok()) continue;
      // A note never shown under its name: its step had not begun.
      if (shown) {
        const std::uint64_t offset = IntentPayloadOffset(text);
        if (const auto record = DecodeIntent(text)) {
          done = win32::RecoverStep(
              *record,
              PayloadOf(note.get(), offset, static_cast<std::uint64_t>(size.QuadPart) - offset),
              win32::Narrow16(path));
        }
      }
    }
    if (!done.line.empty()) lines.push_back(done.line);
    // Reached after the block above has closed the note, as its unshared handle would block the
    // deletion.
    if (!done.keep_note) DeleteFileW(path.c_str());
  }
  return lines;
}

}  // namespace stampwise::platform
