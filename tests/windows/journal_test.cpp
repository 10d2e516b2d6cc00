// The journalled write over the Win32 file calls: a writer process ended the hard way at each
// point of its write, then a start that puts the old contents back.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "journal_writer_change.h"
#include "platform/intent.h"
#include "platform/journal_test_hooks.h"
#include "platform/process.h"
#include "platform/text.h"
#include "support/path_calls.h"
#include "support/state_folder.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

using test_hooks::JournalPoint;

// Reads in binary, so the bytes compare exactly with no line-end translation. A file that cannot
// be opened gives an empty string.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the writer over path, ended at point when one is given; its exit code.
std::optional<DWORD> RunWriter(const std::filesystem::path& path,
                               std::optional<JournalPoint> point) {
  const std::wstring writer =
      (std::filesystem::path(ExecutableFolder()) / "windows_journal_writer.exe").wstring();
  // The path is quoted so that spaces in it do not split it. The writer expects exactly two
  // arguments after its own name, so "none" stands in when no point is chosen. CreateProcessW may
  // write into the command line, which is why it gets the buffer of a local string.
  std::wstring command = L"\"" + writer + L"\" \"" + path.wstring() + L"\" " +
                         (point ? std::to_wstring(static_cast<int>(*point)) : L"none");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(writer.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    // An empty result keeps a writer that never started apart from every exit code, so comparisons
    // with 0 or 9 fail.
    return std::nullopt;
  }
  // The exit code is final only once the process has ended; before that, GetExitCodeProcess
  // reports it as still active.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

class WindowsJournal : public ::testing::Test {
 protected:
  // The old contents are 30,000 times 10 bytes, 300,000 in all. GrownContents makes 10 + 60,000 *
  // 6 = 360,010 bytes of them, so the write both moves and lengthens the file.
  WindowsJournal() {
    std::string old;
    for (int i = 0; i < 30'000; ++i) old += "old bytes ";
    old_ = old;
    std::ofstream(photo_, std::ios::binary) << old_;
  }

  std::string Shown() const { return ToUtf8(std::u16string(photo_.u16string())); }

  testing::ScopedStateFolder state_;
  testing::TempDir dir_;
  // Built from dir_, so it must stay declared after it.
  std::filesystem::path photo_ = dir_ / "photo.jpg";
  std::string old_;
};

TEST_F(WindowsJournal, EndedAtAnyPointTheNextStartPutsTheOldContentsBack) {
  for (const JournalPoint point :
       {JournalPoint::SavedBytesWritten, JournalPoint::JournalShown, JournalPoint::FileGrown,
        JournalPoint::SpanWritten, JournalPoint::FileFlushed}) {
    SCOPED_TRACE(static_cast<int>(point));
    // One fixture serves all the points, so each round starts from the old contents again.
    std::ofstream(photo_, std::ios::binary | std::ios::trunc) << old_;
    // The writer ends itself with code 9 only at the chosen point; its own returns are 0, 1 and 2.
    // A 9 therefore proves that the point was reached.
    ASSERT_EQ(RunWriter(photo_, point), 9u);
    ASSERT_EQ(state_.NoteNames().size(), 1u);
    const std::vector<std::u16string> done = RecoverIntents();
    // Ended this early, the write leaves a note behind but nothing to put back: recovery reports
    // nothing, yet still clears the note.
    if (point == JournalPoint::SavedBytesWritten) {
      EXPECT_TRUE(done.empty());
    } else {
      ASSERT_EQ(done.size(), 1u);
      EXPECT_EQ(ToUtf8(done[0]), "put back " + Shown() + " as it was before an interrupted write");
    }
    EXPECT_TRUE(Contents(photo_) == old_);
    EXPECT_TRUE(state_.NoteNames().empty());
  }
}

TEST_F(WindowsJournal, AFinishedWriteKeepsTheFileAndLeavesNoJournal) {
  const auto before = testing::FindEntry(photo_.u16string());
  ASSERT_TRUE(before);
  ASSERT_EQ(RunWriter(photo_, std::nullopt), 0u);
  EXPECT_TRUE(Contents(photo_) == testing::GrownContents(old_));
  const auto after = testing::FindEntry(photo_.u16string());
  ASSERT_TRUE(after);
  // The same identity before and after shows that the file was written in place, not replaced by a
  // new one.
  EXPECT_EQ(after->identity, before->identity);
  EXPECT_TRUE(state_.NoteNames().empty());
  EXPECT_TRUE(RecoverIntents().empty());
}

TEST_F(WindowsJournal, AJournalWhoseFileIsGoneIsKeptAndReported) {
  ASSERT_EQ(RunWriter(photo_, JournalPoint::SpanWritten), 9u);
  std::filesystem::remove(photo_);
  // The second start must report the same again: a journal that cannot be applied is not used up
  // by the first attempt.
  for (int start = 0; start < 2; ++start) {
    const std::vector<std::u16string> done = RecoverIntents();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_NE(ToUtf8(done[0]).find(" of an interrupted write to " + Shown() +
                                   ": the file is missing, or its volume is not mounted; "
                                   "nothing was written"),
              std::string::npos)
        << ToUtf8(done[0]);
    EXPECT_EQ(state_.NoteNames().size(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(photo_));
}

}  // namespace
}  // namespace stampwise::platform
