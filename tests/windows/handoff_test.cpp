#include "platform/handoff.h"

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
  auto event = CreateHandoffEvent(name);
  EXPECT_TRUE(HandoffEventExists(name));
  EXPECT_THROW(CreateHandoffEvent(name), HandoffError);

  std::int32_t reply = -1;
  std::atomic<bool> given_up{false};
  std::jthread launcher([&] {
    try {
      if (event->WaitForSignal(60s, [&] { return !given_up; })) reply = event->SendText(sent, 60s);
    } catch (const HandoffError&) {
      reply = -2;
    }
  });
  auto receiver = SignalHandoffEvent(name);
  given_up = !receiver;
  ASSERT_TRUE(receiver);
  EXPECT_EQ(receiver->PollDescriptor(), -1);
  std::u16string text;
  const HandoffState state = PollUntilDone(*receiver, text, 7);
  launcher.join();
  EXPECT_EQ(state, HandoffState::Received);
  EXPECT_EQ(text, sent);
  EXPECT_EQ(reply, 7);
}

TEST_F(WindowsHandoff, TextFromAnotherProcessArrivesWithItsQuotesAndBackslashes) {
  const std::u16string name = UniqueEventName();
  const std::u16string sent = u"0 \"C:\\My \\\"Photos\\\"\\\" |C:\\dir\\\\|";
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
