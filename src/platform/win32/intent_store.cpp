#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/intent.h"
#include "platform/text.h"
#include "platform/win32/folder_state.h"
#include "platform/win32/intent_recovery.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

struct HeldIntent::State {
  win32::UniqueHandle note;  // shared with nobody: that is the hold
  std::wstring path;
};

struct IntentAccess {
  static HeldIntent Make(std::unique_ptr<HeldIntent::State> state) {
    return HeldIntent(std::move(state));
  }
};

namespace {

using win32::LastError;
using win32::UniqueHandle;

constexpr const wchar_t* kNotePattern = L"intent-*";
constexpr DWORD kMaxNote = 1024 * 1024;

// %LOCALAPPDATA%\Stampwise\State, made when missing.
std::wstring StateFolder() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", base, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring folder = std::wstring(base, length) + L"\\Stampwise";
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"\\State";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::wstring FreshNoteName() {
  static std::atomic<unsigned> notes{0};
  return L"intent-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(notes++);
}

Status WriteText(HANDLE file, const std::string& text) {
  DWORD written = 0;
  if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size()) {
    return LastError();
  }
  if (!FlushFileBuffers(file)) return LastError();
  return {};
}

}  // namespace

HeldIntent::HeldIntent(std::unique_ptr<State> state) : state_(std::move(state)) {}
HeldIntent::HeldIntent(HeldIntent&&) noexcept = default;
HeldIntent& HeldIntent::operator=(HeldIntent&&) noexcept = default;

HeldIntent::~HeldIntent() {
  if (!state_) return;
  state_->note = UniqueHandle();
  DeleteFileW(state_->path.c_str());
}

Result<HeldIntent> NoteIntent(const IntentRecord& record) {
  const std::wstring folder = StateFolder();
  if (folder.empty()) return FileError::NoStateFolder;
  auto state = std::make_unique<HeldIntent::State>();
  state->path = folder + L"\\" + FreshNoteName();
  state->note = UniqueHandle(CreateFileW(state->path.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!state->note.valid()) return FileError::NoStateFolder;
  if (const Status written = WriteText(state->note.get(), EncodeIntent(record)); !written.ok()) {
    state->note = UniqueHandle();
    DeleteFileW(state->path.c_str());
    return written.error();
  }
  return IntentAccess::Make(std::move(state));
}

std::vector<std::u16string> RecoverIntents() {
  std::vector<std::u16string> lines;
  const std::wstring folder = StateFolder();
  if (folder.empty()) return lines;
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  {
    win32::FindHandle find(FindFirstFileW((folder + L"\\" + kNotePattern).c_str(), &data));
    if (!find.valid()) return lines;
    do {
      names.emplace_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
  }
  for (const std::wstring& name : names) {
    const std::wstring path = folder + L"\\" + name;
    // A note a running instance holds cannot be opened: its step goes on.
    UniqueHandle note(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!note.valid()) continue;
    std::string text(kMaxNote, '\0');
    DWORD read = 0;
    if (!ReadFile(note.get(), text.data(), kMaxNote, &read, nullptr)) continue;
    text.resize(read);
    note = UniqueHandle();
    const auto record = DecodeIntent(text);
    const auto done = record ? win32::RecoverStep(*record) : Result<std::u16string>(u"");
    if (!done.ok()) {
      lines.push_back(u"could not recover an interrupted step (" + win32::Narrow16(path) + u"): " +
                      FromUtf8(done.error().message()));
      continue;
    }
    if (!done->empty()) lines.push_back(*done);
    DeleteFileW(path.c_str());
  }
  return lines;
}

}  // namespace stampwise::platform
