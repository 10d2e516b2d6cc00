/*
 * Drives StartupSequence from its parameters to a filled window without a real user interface. A
 * MemoryRegistry supplies the settings, a RecordingWindow notes the calls, and the test plays the
 * launcher through a hand-off event. With exactly one parameter, CreationStep analyses that text
 * itself. Otherwise CheckHandoff looks for the event, CreationStep signals it and PollHandoff
 * takes the text that the launcher sends. Further tests break one of these steps: the event
 * vanishes, the text is late or unreadable, or the settings cannot be used.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>

#include "lang/messages.h"
#include "model/constants.h"
#include "platform/posix/registry_file.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "shell/handoff_runtime.h"
#include "shell/memory_registry.h"
#include "shell/recording_window.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::kHandoffEventName;

const std::u16string kLaunchHint = u"Please right-click on files, folders or drives.";
const std::u16string kNoData = u"No data received from Windows Explorer";

bool Always() { return true; }

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStartTime(46000.5);
    data_ = std::make_unique<TData>();
    std::ofstream(files_ / "a") << "a";
    std::ofstream(files_ / "b") << "b";
    fs::create_directory(files_ / "d");
  }

  std::u16string Path(const std::string& name) {
    return platform::PathFromNative((files_ / name).string());
  }
  // Text("0", {"a", "d"}) gives "0 ", then the full path of "a", a bar, the full path of "d" and a
  // bar.
  std::u16string Text(const std::string& verb, std::initializer_list<std::string> names) {
    std::u16string text = platform::PathFromNative(verb) + u" ";
    for (const auto& name : names) text += Path(name) + u"|";
    return text;
  }
  // Hands over the TData that data_ holds now, so a test that replaces data_ does so before
  // calling this.
  StartupSequence Sequence(std::vector<std::u16string> parameters) {
    return StartupSequence(*data_, std::move(parameters));
  }
  // Polls the sequence's connection until the hand-off is over.
  void PumpHandoff(StartupSequence& startup) {
    // At most 500 rounds of up to 20 ms, about ten seconds, so a hand-off that never ends fails
    // the later checks instead of hanging the test. The result of poll is not needed, because
    // PollHandoff is called after a time-out too.
    for (int round = 0; round < 500 && !startup.HandoffOver(); ++round) {
      pollfd wanted{startup.HandoffDescriptor(), POLLIN, 0};
      ::poll(&wanted, 1, 20);
      startup.PollHandoff(window_);
    }
  }

  testing::HandoffRuntime runtime_;
  testing::TempDir files_;
  testing::MemoryRegistry registry_;
  testing::RecordingWindow window_;
  std::unique_ptr<TData> data_;
};

// Two parameters are treated like none, so both rounds get the same hint. The count of zero shows
// that this check comes before any settings are read.
TEST_F(Startup, WithoutParameterOrEventOnlyTheHintIsShown) {
  for (const auto& parameters :
       {std::vector<std::u16string>{}, std::vector<std::u16string>{u"0 /a|", u"extra"}}) {
    const auto startup = Sequence(parameters);
    EXPECT_FALSE(startup.SingleParameterStart());
    EXPECT_EQ(startup.CheckHandoff(), kLaunchHint);
  }
  EXPECT_EQ(registry_.opened_, 0);
}

TEST_F(Startup, GoesOnWhenTheEventExistsOrOneParameterIsGiven) {
  EXPECT_EQ(Sequence({u"0 /a|"}).CheckHandoff(), std::nullopt);
  // Held in a variable because the event exists only as long as this object. The check above ran
  // without an event, so there the single parameter alone was enough.
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  EXPECT_EQ(Sequence({}).CheckHandoff(), std::nullopt);
  // Two or more parameters are ignored: the event path.
  EXPECT_EQ(Sequence({u"a", u"b"}).CheckHandoff(), std::nullopt);
}

// Both sources are present here, an event and a parameter, and the parameter wins.
TEST_F(Startup, OneParameterIsAnalysedDuringTheCreationStepWithoutSignal) {
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  auto startup = Sequence({Text("0", {"a", "b"})});
  ASSERT_TRUE(startup.SingleParameterStart());
  startup.CreationStep(window_, registry_);
  EXPECT_GT(registry_.opened_, 0);  // the settings were read
  EXPECT_EQ(data_->Shell.FileNum(), 2);
  EXPECT_EQ(window_.loads, 1);
  EXPECT_TRUE(startup.WindowFilled());
  EXPECT_EQ(startup.HandoffDescriptor(), -1);
  // The short wait has to run out: a launcher that happens to be waiting must not be told to send
  // a text.
  EXPECT_FALSE(event->WaitForSignal(200ms, Always));
  // A message beside the parameter is not taken.
  EXPECT_EQ(startup.OnCopyData(window_, Text("0", {"d"})), 0);
  EXPECT_EQ(data_->Shell.FolderNum(), 0);
}

// The text names "a", "d" and "b", so two files and one folder are counted. Three items make the
// run count as changed, and the folder brings its tab to the front.
TEST_F(Startup, TheEventPathSignalsAndTakesTheText) {
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  auto startup = Sequence({});
  ASSERT_EQ(startup.CheckHandoff(), std::nullopt);
  startup.CreationStep(window_, registry_);
  ASSERT_TRUE(event->WaitForSignal(5s, Always));
  EXPECT_EQ(window_.loads, 0);  // nothing is filled before the text arrives
  // SendText waits for an answer that is given only while this thread polls, so it has to run on
  // another thread. Called from here directly, it would block until its ten seconds were over.
  auto reply = std::async(std::launch::async, [&] {
    return event->SendText(Text("0", {"a", "d", "b"}), 10s);
  });
  PumpHandoff(startup);
  // Waits for the sender to finish; 1 is the answer for a text that was taken.
  EXPECT_EQ(reply.get(), 1);
  EXPECT_EQ(data_->Shell.FileNum(), 2);
  EXPECT_EQ(data_->Shell.FolderNum(), 1);
  EXPECT_TRUE(data_->Run.Changed);
  EXPECT_EQ(window_.loads, 1);
  EXPECT_EQ(window_.active_tab, PropertyTab::Folder);
  EXPECT_FALSE(window_.folder_tab_hidden);
  EXPECT_FALSE(window_.ended);
  EXPECT_TRUE(startup.WindowFilled());
}

struct TabCase {
  const char* name;
  std::u16string verb;
  std::vector<std::string> items;
  PropertyTab tab;
  // True only for selections without a folder. As soon as there is one, its tab is active, even
  // beside files.
  bool folder_hidden;
};

// Startup is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class StartupTabs : public Startup, public ::testing::WithParamInterface<TabCase> {};

TEST_P(StartupTabs, FollowTheSelection) {
  std::u16string text = GetParam().verb + u" ";
  // Verb 1 needs the picked path ahead of the items, so the row PickedFilesOnly names "a" twice.
  if (GetParam().verb == u"1") text += Path("a") + u"|";
  for (const auto& item : GetParam().items) text += Path(item) + u"|";
  auto startup = Sequence({text});
  startup.CreationStep(window_, registry_);
  EXPECT_EQ(window_.active_tab, GetParam().tab);
  EXPECT_EQ(window_.folder_tab_hidden, GetParam().folder_hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupTabs,
    ::testing::Values(TabCase{"FilesOnly", u"0", {"a", "b"}, PropertyTab::File, true},
                      TabCase{"FoldersOnly", u"0", {"d"}, PropertyTab::Folder, false},
                      TabCase{"Both", u"0", {"a", "d"}, PropertyTab::Folder, false},
                      TabCase{"PickedFilesOnly", u"1", {"a"}, PropertyTab::File, true},
                      TabCase{"SavedFoldersOnly", u"2", {"d"}, PropertyTab::Folder, false}),
    [](const auto& test) { return std::string(test.param.name); });

// The event is there for CheckHandoff but gone when CreationStep wants to signal it, so the step
// itself reports the missing data and ends the program.
TEST_F(Startup, AnEventThatVanishedEndsWithoutData) {
  auto event = platform::CreateHandoffEvent(kHandoffEventName);
  auto startup = Sequence({});
  ASSERT_EQ(startup.CheckHandoff(), std::nullopt);
  event.reset();
  startup.CreationStep(window_, registry_);
  EXPECT_EQ(window_.information, std::vector<std::u16string>{kNoData});
  EXPECT_TRUE(window_.ended);
  EXPECT_FALSE(startup.WindowFilled());
  EXPECT_EQ(window_.loads, 0);
}

// Here the signal still gets through and the launcher goes afterwards, so the loss shows up only
// while polling.
TEST_F(Startup, ALauncherThatGoesBeforeSendingEndsWithoutData) {
  auto event = platform::CreateHandoffEvent(kHandoffEventName);
  auto startup = Sequence({});
  startup.CreationStep(window_, registry_);
  ASSERT_TRUE(event->WaitForSignal(5s, Always));
  event.reset();
  PumpHandoff(startup);
  EXPECT_EQ(window_.information, std::vector<std::u16string>{kNoData});
  EXPECT_TRUE(window_.ended);
  EXPECT_FALSE(startup.WindowFilled());
}

TEST_F(Startup, ATextThatNeverComesEndsWithoutDataOnTimeOut) {
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  auto startup = Sequence({});
  startup.CreationStep(window_, registry_);
  // Called directly in place of a timer, so the test does not have to wait. Afterwards there is no
  // descriptor left to poll.
  startup.HandoffTimedOut(window_);
  EXPECT_EQ(window_.information, std::vector<std::u16string>{kNoData});
  EXPECT_TRUE(window_.ended);
  EXPECT_EQ(startup.HandoffDescriptor(), -1);
}

TEST_F(Startup, AnUnreadableTextIsTakenButNothingIsFilled) {
  // Two parameters, even empty ones, keep this from being a single-parameter start, in which
  // OnCopyData would answer 0.
  auto startup = Sequence({u"", u""});
  // The answer is 1 although the text cannot be read: it counts as received, and the failure shows
  // up as an error in the window.
  EXPECT_EQ(startup.OnCopyData(window_, u"x garbage"), 1);
  EXPECT_EQ(window_.errors.size(), 1u);
  EXPECT_EQ(window_.loads, 0);
  EXPECT_FALSE(startup.WindowFilled());
  EXPECT_FALSE(data_->Run.Changed);
  // One selection per start: a second message is not taken.
  EXPECT_EQ(startup.OnCopyData(window_, Text("0", {"a"})), 0);
  EXPECT_EQ(data_->Shell.FileNum(), 0);
}

// Notes how many keys had been read when an error was shown.
class WindowNotingReads : public testing::RecordingWindow {
 public:
  // Keeps a reference, so the count is the one at the moment of the error; the registry must
  // outlive this window.
  explicit WindowNotingReads(const testing::MemoryRegistry& registry) : registry_(registry) {}
  void ShowError(const std::u16string& text) override {
    RecordingWindow::ShowError(text);
    reads_before_error.push_back(registry_.opened_);
  }
  std::vector<int> reads_before_error;

 private:
  const testing::MemoryRegistry& registry_;
};

TEST_F(Startup, AStoreThatCouldNotBeLoadedIsNamedBeforeTheSettingsAreReadThenStartUpGoesOn) {
  const std::u16string problem =
      u"The settings file /x/settings.reg cannot be read: line 3, no closing bracket.";
  registry_.load_problem_ = problem;
  // Runs both ways of starting, since each has to report the problem and then carry on.
  for (const bool single_parameter : {true, false}) {
    SCOPED_TRACE(single_parameter ? "one parameter" : "event");
    // The registry is shared by both rounds, so the count starts again at zero; data_ is renewed
    // for the same reason.
    registry_.opened_ = 0;
    data_ = std::make_unique<TData>();
    WindowNotingReads window(registry_);
    const auto event = platform::CreateHandoffEvent(kHandoffEventName);
    auto startup = single_parameter ? Sequence({Text("0", {"a"})}) : Sequence({});
    startup.CreationStep(window, registry_);
    EXPECT_EQ(window.errors, std::vector<std::u16string>{problem});
    // One entry of zero means exactly one error, shown before the first key was opened.
    EXPECT_EQ(window.reads_before_error, std::vector<int>{0});
    EXPECT_GT(registry_.opened_, 0);
    EXPECT_FALSE(window.ended);
    if (single_parameter) {
      EXPECT_TRUE(startup.WindowFilled());
    } else {
      // In this round no text has arrived yet, so the signal is the proof that start-up went past
      // the error.
      EXPECT_TRUE(event->WaitForSignal(5s, Always));
    }
  }
}

// Uses a real settings file in place of the one in memory. The error must give the file's path and
// the line number, and the window is filled all the same.
TEST_F(Startup, AnUnparsableSettingsFileIsNamedAndKeptAsideWhole) {
  testing::TempDir config;
  const fs::path file = config / "settings.reg";
  const std::string content = "not a registry file\n";
  std::ofstream(file, std::ios::binary) << content;
  const auto store = platform::posix::OpenRegistryFile(platform::PathFromNative(file.string()),
                                                       platform::posix::RegistryAccess::ReadWrite);
  auto startup = Sequence({Text("0", {"a"})});
  startup.CreationStep(window_, *store);
  ASSERT_EQ(window_.errors.size(), 1u);
  EXPECT_NE(window_.errors[0].find(platform::PathFromNative(file.string())), std::u16string::npos);
  EXPECT_NE(window_.errors[0].find(u"line 1"), std::u16string::npos);
  EXPECT_TRUE(startup.WindowFilled());
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(config.path())) {
    // Skips the settings file itself, so what remains must be a single other file holding the same
    // bytes as the unreadable original.
    if (entry.path() == file) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(kept, std::vector<std::string>{content});
}

// The counterpart to the two tests above: without a load problem neither an error nor a notice
// appears.
TEST_F(Startup, AStoreWithoutProblemShowsNothing) {
  auto startup = Sequence({Text("0", {"a"})});
  startup.CreationStep(window_, registry_);
  EXPECT_TRUE(window_.errors.empty());
  EXPECT_TRUE(window_.information.empty());
}

// The error names the value at fault. The program is not ended, but the event stays without a
// signal, so the launcher is not asked for a text that could not be used.
TEST_F(Startup, ASettingOfTheWrongTypeStopsTheCreationStepBeforeTheSignal) {
  // Writes straight into the map, which creates the key and its value without adding to the count
  // of opened keys.
  registry_.keys_[u"\\Software\\Stampwise\\Global Settings"][u"OtherDetail"] =
      std::u16string(u"yes");
  const auto event = platform::CreateHandoffEvent(kHandoffEventName);
  auto startup = Sequence({});
  startup.CreationStep(window_, registry_);
  ASSERT_EQ(window_.errors.size(), 1u);
  EXPECT_NE(window_.errors[0].find(u"OtherDetail"), std::u16string::npos);
  EXPECT_FALSE(window_.ended);
  EXPECT_EQ(startup.HandoffDescriptor(), -1);
  EXPECT_FALSE(event->WaitForSignal(200ms, Always));
}

}  // namespace
}  // namespace stampwise
