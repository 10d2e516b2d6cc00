#include "platform/handoff.h"

// winsock2.h must come before windows.h.
#include <winsock2.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

using namespace std::chrono_literals;

std::u16string UniqueEventName() {
  std::random_device seed;
  return u"SWDATA_Test_" + AsciiToU16(std::to_string(seed()) + std::to_string(seed()));
}

// Polls like the program's event loop until the text has come or the sender has given up.
HandoffState PollUntilDone(HandoffReceiver& receiver, std::u16string& text, std::int32_t reply) {
  HandoffState state = HandoffState::Waiting;
  for (int round = 0; round < 6000 && state == HandoffState::Waiting; ++round) {
    state = receiver.Poll([&](std::u16string_view arrived) {
      text = arrived;
      return reply;
    });
    if (state == HandoffState::Waiting) Sleep(10);
  }
  return state;
}

// The receiving window needs a desktop: Wine without a display gets one from its null
// graphics driver, which scripts/test-windows selects in its prefix.
bool CanCreateWindows() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return false;
  DestroyWindow(window);
  return true;
}

// The launcher's side on a thread of its own: creates the event, waits for the signal and sends
// the text; the reply is -1 when nothing was sent and -2 when the sending failed.
class LauncherThread {
 public:
  LauncherThread(const std::u16string& name, std::u16string text)
      : event_(CreateHandoffEvent(name)), text_(std::move(text)), thread_([this] { Send(); }) {}

  // Ends the wait of a launcher whose program will never signal.
  void GiveUp() { given_up_ = true; }
  std::int32_t Reply() {
    thread_.join();
    return reply_;
  }

 private:
  void Send() {
    try {
      if (event_->WaitForSignal(60s, [this] { return !given_up_; })) {
        reply_ = event_->SendText(text_, 60s);
      }
    } catch (const HandoffError&) {
      reply_ = -2;
    }
  }

  std::unique_ptr<HandoffEvent> event_;
  std::u16string text_;
  std::atomic<bool> given_up_{false};
  std::int32_t reply_ = -1;
  std::jthread thread_;
};

class WindowsHandoff : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanCreateWindows()) GTEST_SKIP() << "no desktop to create windows on";
  }
};

TEST_F(WindowsHandoff, TextFromAnotherThreadArrivesAndTheHandlerAnswers) {
  const std::u16string name = UniqueEventName();
  const std::u16string sent = u"0\u00a0C:\\Photos\\\u00e9t\u00e9.jpg|D:\\|";
  EXPECT_FALSE(HandoffEventExists(name));
  LauncherThread launcher(name, sent);
  EXPECT_TRUE(HandoffEventExists(name));
  EXPECT_THROW(CreateHandoffEvent(name), HandoffError);

  auto receiver = SignalHandoffEvent(name);
  if (!receiver) launcher.GiveUp();
  ASSERT_TRUE(receiver);
  std::u16string text;
  EXPECT_EQ(PollUntilDone(*receiver, text, 7), HandoffState::Received);
  EXPECT_EQ(text, sent);
  EXPECT_EQ(launcher.Reply(), 7);
}

TEST_F(WindowsHandoff, TextDispatchedByAnotherLoopIsAnnouncedOnThePollDescriptor) {
  const std::u16string name = UniqueEventName();
  const std::u16string sent = u"1 C:\\a.jpg|C:\\a.jpg|";
  LauncherThread launcher(name, sent);
  auto receiver = SignalHandoffEvent(name);
  if (!receiver) launcher.GiveUp();
  ASSERT_TRUE(receiver);
  const int descriptor = receiver->PollDescriptor();
  ASSERT_GE(descriptor, 0);
  // The toolkit's loop: it dispatches every message of the thread and watches the descriptor.
  bool announced = false;
  for (int round = 0; round < 6000 && !announced; ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(static_cast<SOCKET>(descriptor), &readable);
    timeval pause{0, 10'000};
    announced = select(0, &readable, nullptr, nullptr, &pause) == 1;
  }
  EXPECT_TRUE(announced);
  std::u16string text;
  EXPECT_EQ(PollUntilDone(*receiver, text, 7), HandoffState::Received);
  EXPECT_EQ(text, sent);
  EXPECT_EQ(launcher.Reply(), 1);
}

TEST_F(WindowsHandoff, TextFromAnotherProcessArrivesWithItsQuotesBackslashesAndLetters) {
  const std::u16string name = UniqueEventName();
  const std::u16string sent = u"0 \"C:\\My \\\"Photos\\\"\\\" \u00e9t\u00e9 \u2603|C:\\dir\\\\|";
  testing::TempDir dir;
  const std::wstring reply_file = (dir / "reply.txt").wstring();
  auto sender = LaunchProgram(ExecutableFolder() + u"\\windows_handoff_sender.exe",
                              {name, sent, std::u16string(reply_file.begin(), reply_file.end())});
  ASSERT_TRUE(sender);
  for (int round = 0; round < 6000 && !HandoffEventExists(name) && !sender->HasEnded(); ++round) {
    Sleep(10);
  }
  auto receiver = SignalHandoffEvent(name);
  ASSERT_TRUE(receiver);
  std::u16string text;
  EXPECT_EQ(PollUntilDone(*receiver, text, 5), HandoffState::Received);
  EXPECT_EQ(text, sent);
  for (int round = 0; round < 6000 && !sender->HasEnded(); ++round) Sleep(10);
  std::stringstream reply;
  reply << std::ifstream(dir / "reply.txt").rdbuf();
  EXPECT_EQ(reply.str(), "5");
}

TEST_F(WindowsHandoff, NoEventMeansNoReceiverAndNothingToSendTo) {
  const std::u16string name = UniqueEventName();
  EXPECT_FALSE(SignalHandoffEvent(name));
  auto event = CreateHandoffEvent(name);
  EXPECT_FALSE(event->WaitForSignal(0ms, {}));
  EXPECT_THROW(event->SendText(u"0 x|", 1s), HandoffError);
}

}  // namespace
}  // namespace stampwise::platform
