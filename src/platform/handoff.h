#pragma once
// The hand-off between the launcher (the file manager's side) and the program: a named event
// the launcher creates and the program sets once its main window is ready, followed by one
// copy-data message that carries the selection text and is answered with a result.
//
// Windows: a named kernel event and WM_COPYDATA to the main window. POSIX: a Unix-domain
// socket named after the event in a private per-user folder; setting the event is connecting
// and sending a ready mark, the message travels on the same connection. Both sides refuse a
// peer that runs under another user.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stampwise::platform {

inline constexpr std::u16string_view kHandoffEventName = u"SWDATA_Event";

// A hand-off that cannot go on: unsafe folder, a foreign peer, a wait that ran out.
class HandoffError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- Launcher side -------------------------------------------------------------------------

// The event as its creator holds it; removed when the object goes.
class HandoffEvent {
 public:
  virtual ~HandoffEvent() = default;
  // Waits until the program sets the event. keep_waiting is asked between short waits (the
  // launcher stops when its program has ended). False when the time ran out or keep_waiting
  // said no; signals from processes of other users are dropped and never end the wait.
  virtual bool WaitForSignal(std::chrono::milliseconds timeout,
                             const std::function<bool()>& keep_waiting) = 0;
  // Sends the text to the program that set the event and returns its reply.
  // Throws HandoffError when no signal was taken, the peer goes away or the time runs out.
  virtual std::int32_t SendText(std::u16string_view text, std::chrono::milliseconds timeout) = 0;
};

// Throws HandoffError when the event cannot be created (unsafe folder, one already live).
std::unique_ptr<HandoffEvent> CreateHandoffEvent(std::u16string_view name);

// A program the launcher started; it is never waited for beyond asking whether it ended.
class LaunchedProgram {
 public:
  virtual ~LaunchedProgram() = default;
  virtual bool HasEnded() = 0;
};

// Starts the program with the given arguments, without a shell. Throws HandoffError when it
// cannot be started.
std::unique_ptr<LaunchedProgram> LaunchProgram(const std::u16string& program,
                                               const std::vector<std::u16string>& arguments);

// ---- Program side --------------------------------------------------------------------------

// Whether the event exists and belongs to this user: the open that only tests.
bool HandoffEventExists(std::u16string_view name);

enum class HandoffState { Waiting, Received, Lost };

// What the program keeps after setting the event, until the text has arrived.
class HandoffReceiver {
 public:
  virtual ~HandoffReceiver() = default;
  // A descriptor that becomes readable when Poll has work (for a socket notifier of the event
  // loop); -1 where the message arrives as a window message instead.
  [[nodiscard]] virtual int PollDescriptor() const = 0;
  // Takes what has arrived without blocking. When the whole text is there, handler runs with
  // it (valid only during the call; copy it) and its result is the reply to the sender.
  // Lost: the sender went away or sent something malformed; nothing was handed to handler.
  virtual HandoffState Poll(const std::function<std::int32_t(std::u16string_view)>& handler) = 0;
};

// Opens the event, sets it and closes it. Null when the event cannot be opened (missing, not
// this user's). The receiver stays with the program until the text arrives.
std::unique_ptr<HandoffReceiver> SignalHandoffEvent(std::u16string_view name);

}  // namespace stampwise::platform
