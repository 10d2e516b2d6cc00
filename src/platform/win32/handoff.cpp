#include "platform/handoff.h"

#include <windows.h>

#include <optional>

#include "platform/win32/handle.h"
#include "platform/win32/wake_socket.h"
#include "platform/win32/wide.h"

namespace stampwise::platform {

namespace {

using win32::UniqueHandle;
using win32::WakeSockets;
using win32::Wide;

// The main window's class name, by which the sender finds the program.
constexpr wchar_t kWindowClass[] = L"TMN_Form";

std::chrono::milliseconds::rep Clamp(std::chrono::milliseconds timeout) {
  return timeout.count() < 0 ? 0 : timeout.count();
}

class EventLauncherSide final : public HandoffEvent {
 public:
  EventLauncherSide(UniqueHandle event, std::wstring name)
      : event_(std::move(event)), name_(std::move(name)) {}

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
    // The receiving window is titled with the event's name, so that two hand-offs under way
    // at once (or another program's window of that class) cannot take each other's text.
    HWND window = FindWindowW(kWindowClass, name_.c_str());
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
  std::wstring name_;
  bool signalled_ = false;
};

// Quoted so that the started program's CommandLineToArgvW gives back exactly this argument:
// backslashes double only before a quote, which is escaped.
std::wstring QuotedArgument(std::u16string_view argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == u'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(static_cast<wchar_t>(c));
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

class Win32Program final : public LaunchedProgram {
 public:
  explicit Win32Program(UniqueHandle process) : process_(std::move(process)) {}
  bool HasEnded() override { return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0; }

 private:
  UniqueHandle process_;
};

// A hidden top-level window of the main window's class, titled with the event's name, that
// takes WM_COPYDATA for the program. A text that arrives while Poll pumps is handed over at once
// and the handler's result is the reply; one that another message loop dispatched (the
// toolkit's) is kept, answered with 1 and announced on the poll descriptor, so that the loop
// calls Poll. The text is copied during the call, as the sender's buffer lives only that long.
class WindowReceiver final : public HandoffReceiver {
 public:
  explicit WindowReceiver(std::u16string_view name) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &WindowReceiver::Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    RegisterClassExW(&window_class);
    window_ = CreateWindowExW(0, kWindowClass, Wide(name).c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, window_class.hInstance, this);
  }
  ~WindowReceiver() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  WindowReceiver(const WindowReceiver&) = delete;
  WindowReceiver& operator=(const WindowReceiver&) = delete;

  bool valid() const { return window_ != nullptr; }

  int PollDescriptor() const override { return wake_.ReadDescriptor(); }

  HandoffState Poll(const std::function<std::int32_t(std::u16string_view)>& handler) override {
    if (state_ == HandoffState::Waiting && kept_) {
      wake_.Consume();
      handler(*kept_);
      kept_.reset();
      state_ = HandoffState::Received;
    }
    handler_ = &handler;
    // PeekMessage also delivers messages sent from other threads and processes.
    MSG message;
    while (state_ == HandoffState::Waiting && PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
    handler_ = nullptr;
    return state_;
  }

 private:
  // Only the text inside the block counts: up to its first NUL, never beyond its size.
  static std::u16string TextOf(const COPYDATASTRUCT& copy) {
    if (copy.lpData == nullptr) return {};
    const std::u16string_view block(static_cast<const char16_t*>(copy.lpData),
                                    copy.cbData / sizeof(char16_t));
    return std::u16string(block.substr(0, block.find(u'\0')));
  }

  LRESULT TakeCopyData(const COPYDATASTRUCT& copy) {
    if (state_ != HandoffState::Waiting || kept_) return 0;  // one text per hand-off
    std::u16string text = TextOf(copy);
    if (handler_ == nullptr) {
      kept_ = std::move(text);
      wake_.Wake();
      return 1;
    }
    state_ = HandoffState::Received;
    return (*handler_)(text);
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WindowReceiver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COPYDATA && self != nullptr && lparam != 0) {
      return self->TakeCopyData(*reinterpret_cast<const COPYDATASTRUCT*>(lparam));
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  WakeSockets wake_;
  HWND window_ = nullptr;
  HandoffState state_ = HandoffState::Waiting;
  std::optional<std::u16string> kept_;
  const std::function<std::int32_t(std::u16string_view)>* handler_ = nullptr;
};

}  // namespace

std::unique_ptr<HandoffEvent> CreateHandoffEvent(std::u16string_view name) {
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, Wide(name).c_str()));
  if (!event.valid()) throw HandoffError("the hand-off event cannot be created");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    throw HandoffError("another hand-off is already under way");
  }
  return std::make_unique<EventLauncherSide>(std::move(event), Wide(name));
}

std::unique_ptr<LaunchedProgram> LaunchProgram(const std::u16string& program,
                                               const std::vector<std::u16string>& arguments) {
  std::wstring command_line = QuotedArgument(program);
  for (const auto& argument : arguments) command_line += L" " + QuotedArgument(argument);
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
  auto receiver = std::make_unique<WindowReceiver>(name);
  UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, Wide(name).c_str()));
  if (!event.valid() || !receiver->valid()) return nullptr;
  SetEvent(event.get());
  return receiver;
}

}  // namespace stampwise::platform
