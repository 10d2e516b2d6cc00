#include "platform/handoff.h"

#include <windows.h>

#include <optional>

#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

namespace {

using win32::UniqueHandle;
using win32::Wide;

// The main window's class name, by which the sender finds the program.
constexpr wchar_t kWindowClass[] = L"TMN_Form";

std::chrono::milliseconds::rep Clamp(std::chrono::milliseconds timeout) {
  return timeout.count() < 0 ? 0 : timeout.count();
}

class EventLauncherSide final : public HandoffEvent {
 public:
  explicit EventLauncherSide(UniqueHandle event) : event_(std::move(event)) {}

  bool WaitForSignal(std::chrono::milliseconds timeout,
                     const std::function<bool()>& keep_waiting) override {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(Clamp(timeout));
    while (GetTickCount64() < deadline) {
      if (WaitForSingleObject(event_.get(), 100) == WAIT_OBJECT_0) {
        signalled_ = true;
        return true;
      }
      if (keep_waiting && !keep_waiting()) return false;
    }
    return false;
  }

  std::int32_t SendText(std::u16string_view text, std::chrono::milliseconds timeout) override {
    if (!signalled_) throw HandoffError("the program has not signalled that it is ready");
    HWND window = FindWindowW(kWindowClass, nullptr);
    if (window == nullptr) throw HandoffError("the program's main window cannot be found");
    std::wstring data = Wide(text);
    COPYDATASTRUCT copy{};
    copy.cbData = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    copy.lpData = data.data();
    DWORD_PTR reply = 0;
    if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                             SMTO_ABORTIFHUNG, static_cast<UINT>(Clamp(timeout)), &reply)) {
      throw HandoffError("the program did not answer in time");
    }
    return static_cast<std::int32_t>(reply);
  }

 private:
  UniqueHandle event_;
  bool signalled_ = false;
};

class Win32Program final : public LaunchedProgram {
 public:
  explicit Win32Program(UniqueHandle process) : process_(std::move(process)) {}
  bool HasEnded() override { return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }

 private:
  UniqueHandle process_;
};

// A hidden top-level window of the main window's class that takes WM_COPYDATA for the program:
// the text is copied during the call, as the sender's buffer lives only that long.
class WindowReceiver final : public HandoffReceiver {
 public:
  WindowReceiver() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &WindowReceiver::Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    RegisterClassExW(&window_class);
    window_ = CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              window_class.hInstance, this);
  }
  ~WindowReceiver() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  WindowReceiver(const WindowReceiver&) = delete;
  WindowReceiver& operator=(const WindowReceiver&) = delete;

  int PollDescriptor() const override { return -1; }

  HandoffState Poll(const std::function<std::int32_t(std::u16string_view)>& handler) override {
    MSG message;
    while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (!received_) return HandoffState::Waiting;
    std::u16string text = std::move(*received_);
    received_.reset();
    handler(text);
    return HandoffState::Received;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WindowReceiver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COPYDATA && self != nullptr) {
      const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (copy->lpData == nullptr) return 0;
      // Only the NUL-terminated text counts; the size is not examined.
      self->received_ = win32::Narrow16(static_cast<const wchar_t*>(copy->lpData));
      return 1;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND window_ = nullptr;
  std::optional<std::u16string> received_;
};

}  // namespace

std::unique_ptr<HandoffEvent> CreateHandoffEvent(std::u16string_view name) {
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, Wide(name).c_str()));
  if (!event.valid()) throw HandoffError("the hand-off event cannot be created");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    throw HandoffError("another hand-off is already under way");
  }
  return std::make_unique<EventLauncherSide>(std::move(event));
}

std::unique_ptr<LaunchedProgram> LaunchProgram(const std::u16string& program,
                                               const std::vector<std::u16string>& arguments) {
  std::wstring command_line = L"\"" + Wide(program) + L"\"";
  for (const auto& argument : arguments) command_line += L" \"" + Wide(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(Wide(program).c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    throw HandoffError("the program cannot be started");
  }
  CloseHandle(process.hThread);
  return std::make_unique<Win32Program>(UniqueHandle(process.hProcess));
}

bool HandoffEventExists(std::u16string_view name) {
  UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, Wide(name).c_str()));
  return event.valid();
}

std::unique_ptr<HandoffReceiver> SignalHandoffEvent(std::u16string_view name) {
  // The window must exist before the sender is told to send.
  auto receiver = std::make_unique<WindowReceiver>();
  UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, Wide(name).c_str()));
  if (!event.valid()) return nullptr;
  SetEvent(event.get());
  return receiver;
}

}  // namespace stampwise::platform
