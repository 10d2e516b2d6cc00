/*
 * Exercises both ends of the hand-off, in which a launcher passes a selection text to the program
 * over a Unix socket. The launcher creates an event, which is a listening socket in a folder
 * private to the user; the program signals it by connecting and gets a receiver; the launcher
 * waits for that signal, sends the text and gets the handler's result as its reply. Most tests run
 * both ends in one process. Others speak the wire by hand or fork a child under another user id,
 * to see that bad frames, unsuitable folders and foreign users are turned away.
 */
#include "platform/handoff.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/posix/handoff_folder.h"
#include "shell/handoff_runtime.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::HandoffState;
using platform::kHandoffEventName;

// Serves as both the user and the group id of the other user in the tests that run as root.
constexpr uid_t kNobody = 65534;

// Tells WaitForSignal to go on waiting, so that only a signal or the time limit ends it.
bool Always() { return true; }

// Polls the receiver until the text arrives or it is lost; the handler's result is the reply.
HandoffState ReceiveInto(platform::HandoffReceiver& receiver, std::u16string& text,
                         std::int32_t reply = 1) {
  // 500 rounds of up to 20 ms bound the wait to about ten seconds, so a text that does not come
  // gives Waiting and not a hanging test.
  for (int round = 0; round < 500; ++round) {
    pollfd wanted{receiver.PollDescriptor(), POLLIN, 0};
    ::poll(&wanted, 1, 20);
    const auto state = receiver.Poll([&](std::u16string_view arrived) {
      text = arrived;
      return reply;
    });
    if (state != HandoffState::Waiting) return state;
  }
  return HandoffState::Waiting;
}

int RawSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

sockaddr_un Address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The struct starts zeroed and its last byte is left out of the copy, so the path ends in a NUL
  // even if it had to be cut.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  return address;
}

bool RawConnect(int fd, const fs::path& path) {
  const auto address = Address(path);
  return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

bool RawListen(int fd, const fs::path& path) {
  const auto address = Address(path);
  // Binding creates the socket's file, and closing the descriptor later does not remove it.
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
         ::listen(fd, 4) == 0;
}

void BecomeNobody() {
  // The group has to change first: once the user id is no longer root, the process may not change
  // its group. A failure leaves by _exit, so the child does not run the parent's test clean-up.
  if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0) {
    ::_exit(3);
  }
}

class Handoff : public ::testing::Test {
 protected:
  // Makes the runtime folder but not the stampwise folder inside it; that is left to the event or
  // to the test.
  testing::HandoffRuntime runtime_;
};

TEST_F(Handoff, EventLivesInAPrivateFolderUntilItGoes) {
  {
    // The event's life ends with this block, and its destructor is what takes the socket away for
    // the checks below.
    const auto event = platform::CreateHandoffEvent(kHandoffEventName);
    const auto folder = fs::status(runtime_.folder());
    EXPECT_EQ(folder.permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_socket(runtime_.socket()));
    EXPECT_TRUE(platform::HandoffEventExists(kHandoffEventName));
  }
  EXPECT_FALSE(fs::exists(runtime_.socket()));
  EXPECT_FALSE(platform::HandoffEventExists(kHandoffEventName));
  // Without a launcher the program gets a null receiver and no exception.
  EXPECT_EQ(platform::SignalHandoffEvent(kHandoffEventName), nullptr);
}

TEST_F(Handoff, FallsBackToAFolderOfTheUserUnderTmp) {
  EXPECT_EQ(platform::posix::HandoffFolderPath(), runtime_.folder().string());
  ::unsetenv("XDG_RUNTIME_DIR");
  // An unset variable and a relative path lead to the same fallback, which carries the effective
  // user id so that users do not share a folder. The fixture restores the variable afterwards.
  EXPECT_EQ(platform::posix::HandoffFolderPath(), "/tmp/stampwise-" + std::to_string(::geteuid()));
  ::setenv("XDG_RUNTIME_DIR", "relative/path", 1);
  EXPECT_EQ(platform::posix::HandoffFolderPath(), "/tmp/stampwise-" + std::to_string(::geteuid()));
}

enum class Unsafe { OpenToOthers, ALink, AnotherOwner, NotAFolder };

class HandoffUnsafeFolder : public Handoff, public ::testing::WithParamInterface<Unsafe> {};

TEST_P(HandoffUnsafeFolder, IsRefusedOnBothSides) {
  const fs::path real = runtime_.path() / "real";
  // Each case sets up one flaw and keeps the rest in order, so a refusal can be traced to that
  // flaw.
  switch (GetParam()) {
    case Unsafe::OpenToOthers:
      fs::create_directory(runtime_.folder());
      // The mode becomes 0701: even the bare right to pass through the folder is too much for
      // others.
      fs::permissions(runtime_.folder(), fs::perms::owner_all | fs::perms::others_exec);
      break;
    case Unsafe::ALink:
      fs::create_directory(real);
      // The target has the private mode itself, so it is the link that causes the refusal.
      fs::permissions(real, fs::perms::owner_all);
      fs::create_directory_symlink(real, runtime_.folder());
      break;
    case Unsafe::AnotherOwner:
      if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
      fs::create_directory(runtime_.folder());
      fs::permissions(runtime_.folder(), fs::perms::owner_all);
      ASSERT_EQ(::chown(runtime_.folder().c_str(), kNobody, kNobody), 0);
      break;
    case Unsafe::NotAFolder: std::ofstream(runtime_.folder()) << "x"; break;
  }
  // The launcher learns of an unsuitable folder by an exception, while the program side behaves as
  // if no launcher were there.
  EXPECT_THROW(platform::CreateHandoffEvent(kHandoffEventName), platform::HandoffError);
  EXPECT_FALSE(platform::HandoffEventExists(kHandoffEventName));
  EXPECT_EQ(platform::SignalHandoffEvent(kHandoffEventName), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandoffUnsafeFolder,
                         ::testing::Values(Unsafe::OpenToOthers, Unsafe::ALink,
                                           Unsafe::AnotherOwner, Unsafe::NotAFolder));

TEST_F(Handoff, OnlyOneEventLivesAtATime) {
  const auto first = platform::CreateHandoffEvent(kHandoffEventName);
  EXPECT_THROW(platform::CreateHandoffEvent(kHandoffEventName), platform::HandoffError);
  // The refused second launcher's probe is no signal for the first.
  EXPECT_FALSE(first->WaitForSignal(200ms, Always));
}

TEST_F(Handoff, ReplacesASocketLeftBehind) {
  fs::create_directory(runtime_.folder());
  fs::permissions(runtime_.folder(), fs::perms::owner_all);
  {
    // Closing the listener leaves its file with nobody behind it, as a launcher that died would.
    const int stale = RawSocket();
    ASSERT_TRUE(RawListen(stale, runtime_.socket()));
    ::close(stale);
  }
  ASSERT_TRUE(fs::is_socket(runtime_.socket()));
  // The file is there but no one accepts on it, so existence has to mean a live listener and not
  // just a file.
  EXPECT_FALSE(platform::HandoffEventExists(kHandoffEventName));
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  EXPECT_TRUE(platform::HandoffEventExists(kHandoffEventName));
}

TEST_F(Handoff, RefusesToReplaceSomethingThatIsNoSocket) {
  fs::create_directory(runtime_.folder());
  fs::permissions(runtime_.folder(), fs::perms::owner_all);
  std::ofstream(runtime_.socket()) << "keep me";
  EXPECT_THROW(platform::CreateHandoffEvent(kHandoffEventName), platform::HandoffError);
  // The refusal must also leave the file in place, not delete it before throwing.
  EXPECT_TRUE(fs::is_regular_file(runtime_.socket()));
}

struct TextCase {
  const char* name;
  std::u16string sent;
  std::u16string received;
};

class HandoffText : public Handoff, public ::testing::WithParamInterface<TextCase> {};

TEST_P(HandoffText, ArrivesAfterTheSignalAndIsAnswered) {
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  const auto receiver = platform::SignalHandoffEvent(kHandoffEventName);
  ASSERT_NE(receiver, nullptr);
  // The signal has to be taken before the text can be sent, since it brings the connection the
  // text travels on.
  ASSERT_TRUE(event->WaitForSignal(5s, Always));
  // SendText blocks until the reply arrives, and the reply comes from the receiver polled below.
  // On a single thread the two would wait for each other, so sending gets its own.
  auto reply =
      std::async(std::launch::async, [&] { return event->SendText(GetParam().sent, 10s); });
  std::u16string text;
  EXPECT_EQ(ReceiveInto(*receiver, text, 42), HandoffState::Received);
  EXPECT_EQ(reply.get(), 42);
  EXPECT_EQ(text, GetParam().received);
  // Once the text has been taken there is nothing left to poll.
  EXPECT_EQ(receiver->PollDescriptor(), -1);
}

// EndsAtNul sends 9 units with a NUL as the sixth, and the 5 before it arrive. Large is 1048579
// units, over 2 MB and far more than a socket usually takes at once, so both ends have to carry on
// after partial transfers.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandoffText,
    ::testing::Values(TextCase{"Plain", u"0 /a|/b|", u"0 /a|/b|"}, TextCase{"Empty", u"", u""},
                      TextCase{"Wide", u"0 /\u00e9\u4e2d\U0001F600|",
                               u"0 /\u00e9\u4e2d\U0001F600|"},
                      TextCase{"EndsAtNul", std::u16string(u"0 /a|\0/b|", 9), u"0 /a|"},
                      TextCase{"Large", u"0 " + std::u16string(1 << 20, u'x') + u"|",
                               u"0 " + std::u16string(1 << 20, u'x') + u"|"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Handoff, TheExistenceTestIsNoSignal) {
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  EXPECT_TRUE(platform::HandoffEventExists(kHandoffEventName));
  EXPECT_FALSE(event->WaitForSignal(200ms, Always));
  // With no program connected, sending fails with an error.
  EXPECT_THROW(event->SendText(u"0 /a|", 1s), platform::HandoffError);
}

TEST_F(Handoff, WaitingStopsWhenTheLauncherSaysSo) {
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  int asked = 0;
  // The callback says yes on calls 1 and 2 and no on call 3, which ends the wait long before its
  // 60 seconds.
  EXPECT_FALSE(event->WaitForSignal(60s, [&] { return ++asked < 3; }));
  EXPECT_EQ(asked, 3);
}

TEST_F(Handoff, SendingTimesOutWhenTheProgramNeverAnswers) {
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  // The receiver is kept alive but not polled: the connection stays open, so the sender runs into
  // its time limit and not into a closed connection.
  const auto receiver = platform::SignalHandoffEvent(kHandoffEventName);
  ASSERT_TRUE(event->WaitForSignal(5s, Always));
  try {
    event->SendText(u"0 /a|", 1s);
    FAIL() << "no time out";
  } catch (const platform::HandoffError& error) {
    EXPECT_STREQ(error.what(), "The program did not answer within 1 seconds");
  }
}

TEST_F(Handoff, ReceiverLosesTheTextWhenTheLauncherGoes) {
  auto event = platform::CreateHandoffEvent(kHandoffEventName);
  const auto receiver = platform::SignalHandoffEvent(kHandoffEventName);
  ASSERT_TRUE(event->WaitForSignal(5s, Always));
  // Destroying the event after the signal was taken closes the connection before any text was
  // sent.
  event.reset();
  std::u16string text = u"untouched";
  EXPECT_EQ(ReceiveInto(*receiver, text), HandoffState::Lost);
  // The handler must not run for a lost text, so the old value stays.
  EXPECT_EQ(text, u"untouched");
}

// A launcher that speaks the wire directly, to send what ours never would.
class RawLauncher : public Handoff {
 protected:
  void SetUp() override {
    fs::create_directory(runtime_.folder());
    // The mode is set explicitly because the umask decides what create_directory grants, and the
    // program side refuses a folder open to others.
    fs::permissions(runtime_.folder(), fs::perms::owner_all);
    listener_ = RawSocket();
    ASSERT_TRUE(RawListen(listener_, runtime_.socket()));
  }
  void TearDown() override {
    // A test that ended before Accept has no connection to close.
    if (connection_ >= 0) ::close(connection_);
    ::close(listener_);
  }
  void Accept() {
    connection_ = ::accept(listener_, nullptr, nullptr);
    char mark[4];
    // A signal starts with a mark of four bytes, and MSG_WAITALL keeps a split arrival from
    // looking like a short one. The fourth byte is read but not compared.
    ASSERT_EQ(::recv(connection_, mark, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(mark, 3), "SWR");
  }
  void Send(const std::vector<std::uint8_t>& bytes) {
    // MSG_NOSIGNAL turns a closed peer into a failed check; without it SIGPIPE could end the whole
    // test run.
    ASSERT_EQ(::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  int listener_ = -1;
  int connection_ = -1;
};

TEST_F(RawLauncher, MalformedLengthsAreLostNotTaken) {
  // The first four bytes are the length in bytes, lowest first. The first header says 3 and 3
  // bytes do follow, so it is refused because UTF-16 units take two bytes each, not for missing
  // data.
  for (const std::vector<std::uint8_t>& header :
       {std::vector<std::uint8_t>{3, 0, 0, 0, 'a', 0, 'b'},    // odd byte count
        std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}}) {  // beyond any selection
    const auto receiver = platform::SignalHandoffEvent(kHandoffEventName);
    ASSERT_NE(receiver, nullptr);
    Accept();
    Send(header);
    std::u16string text = u"untouched";
    EXPECT_EQ(ReceiveInto(*receiver, text), HandoffState::Lost);
    EXPECT_EQ(text, u"untouched");
    ::close(connection_);
    // Marks the connection as closed, so TearDown does not close the same number again.
    connection_ = -1;
  }
}

TEST_F(RawLauncher, ATextCutShortIsLost) {
  const auto receiver = platform::SignalHandoffEvent(kHandoffEventName);
  Accept();
  // The length promises 8 bytes but 4 follow, and the shutdown after it tells the receiver that no
  // more will come.
  Send({8, 0, 0, 0, '0', 0, ' ', 0});
  ::shutdown(connection_, SHUT_WR);
  std::u16string text = u"untouched";
  EXPECT_EQ(ReceiveInto(*receiver, text), HandoffState::Lost);
  EXPECT_EQ(text, u"untouched");
}

TEST_F(Handoff, ASignalFromAnotherUserIsDropped) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  // Open the way for the other user, as a careless folder would.
  fs::permissions(runtime_.path(), fs::perms::all);
  fs::permissions(runtime_.folder(), fs::perms::all);
  fs::permissions(runtime_.socket(), fs::perms::all);
  // The child inherits the paths and plays the other user, while the parent keeps the event.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BecomeNobody();
    const int fd = RawSocket();
    if (!RawConnect(fd, runtime_.socket())) ::_exit(4);
    const std::uint8_t mark[4] = {'S', 'W', 'R', 1};
    // Mark and frame are well formed, so what sets this signal apart is the user who sends it.
    const std::uint8_t frame[] = {4, 0, 0, 0, '2', 0, ' ', 0};
    if (::send(fd, mark, 4, 0) != 4 || ::send(fd, frame, sizeof(frame), 0) != sizeof(frame)) {
      ::_exit(5);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // A child that never got through would make the next check pass for the wrong reason. The exit
  // codes tell the failed step: 3 changing user, 4 connecting, 5 sending.
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could not even reach the socket";
  // Private again, or the parent's own signal below would be refused because of the folder.
  fs::permissions(runtime_.folder(), fs::perms::owner_all);

  EXPECT_FALSE(event->WaitForSignal(300ms, Always));
  const auto receiver = platform::SignalHandoffEvent(kHandoffEventName);
  ASSERT_NE(receiver, nullptr);
  // Dropping the foreign signal must leave the event listening for the right user.
  EXPECT_TRUE(event->WaitForSignal(5s, Always));
}

TEST_F(Handoff, ALauncherOfAnotherUserIsNotSignalled) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
  fs::create_directory(runtime_.folder());
  fs::permissions(runtime_.path(), fs::perms::all);
  fs::permissions(runtime_.folder(), fs::perms::all);
  // Two pipes set the order: through ready the child reports that it listens, and through finish
  // the parent lets it go.
  int ready[2];
  int finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BecomeNobody();
    const int fd = RawSocket();
    const char done = RawListen(fd, runtime_.socket()) ? 'y' : 'n';
    if (::write(ready[1], &done, 1) != 1) ::_exit(6);
    char ignored;
    // Blocks here so that the socket stays live during the parent's checks; if the child had gone,
    // they would merely find a socket left behind.
    if (::read(finish[0], &ignored, 1) < 0) ::_exit(7);
    ::_exit(0);
  }
  char listening = 0;
  ASSERT_EQ(::read(ready[0], &listening, 1), 1);
  ASSERT_EQ(listening, 'y');
  // Our own private folder again, with the other user's socket inside.
  fs::permissions(runtime_.folder(), fs::perms::owner_all);

  // The folder now passes and someone does listen, so the refusal has to rest on the user at the
  // other end.
  EXPECT_FALSE(platform::HandoffEventExists(kHandoffEventName));
  EXPECT_EQ(platform::SignalHandoffEvent(kHandoffEventName), nullptr);

  const char go = 'x';
  // The checks are done, so the child may end and be waited for.
  ASSERT_EQ(::write(finish[1], &go, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (const int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
}

}  // namespace
}  // namespace stampwise
