// Writes over a file in place through the recovery journal: killed at each of its points, the
// next start puts the old contents back whole; a journal that no longer fits its file is kept.
#include "platform/journal.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/journal_session.h"
#include "platform/journal_test_hooks.h"
#include "platform/text.h"
#include "posix_test_support.h"
#include "support/child_process.h"
#include "support/ntfs_volume.h"
#include "support/state_folder.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

namespace fs = std::filesystem;
using test_hooks::JournalPoint;
using testing::KilledDuring;
using testing::KillThisProcess;
using testing::U16;

struct FileState {
  ino_t inode = 0;
  timespec modified{};
};

FileState StateOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return {status.st_ino, status.st_mtim};
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// A change of one of three shapes, and the points of the write it passes.
struct Shape {
  const char* name;
  std::string after;
  std::vector<JournalPoint> points;
};

const std::string kBefore = Repeated("old bytes ", 30'000);  // large enough for several chunks

std::vector<Shape> Shapes() {
  std::string two_places = kBefore;
  two_places.replace(100, 3, "new");
  two_places.replace(200'000, 3, "new");
  return {
      {"a longer file",
       kBefore.substr(0, 50) + Repeated("moved ", 60'000),
       {JournalPoint::SavedBytesWritten, JournalPoint::JournalShown, JournalPoint::FileGrown,
        JournalPoint::SpanWritten, JournalPoint::FileFlushed}},
      {"a shorter file",
       kBefore.substr(0, 1000) + "end",
       {JournalPoint::SavedBytesWritten, JournalPoint::JournalShown, JournalPoint::SpanWritten,
        JournalPoint::FileCut, JournalPoint::FileFlushed}},
      {"two places",
       two_places,
       {JournalPoint::SavedBytesWritten, JournalPoint::JournalShown, JournalPoint::SpanWritten,
        JournalPoint::FileFlushed}},
  };
}

ContentsChange ChangeTo(const Shape& shape, const std::vector<std::uint8_t>& after) {
  if (shape.name != std::string("two places")) return ChangeBetween(testing::Bytes(kBefore), after);
  // Two spans, so that a kill between them leaves one place new and the other old.
  const std::span<const std::uint8_t> bytes(after);
  return {{{100, bytes.subspan(100, 3)}, {200'000, bytes.subspan(200'000, 3)}}, after.size()};
}

Status Write(const fs::path& path, const Shape& shape) {
  auto file = File::OpenPath(U16(path), FileAccess::ReadWrite);
  if (!file.ok()) return file.error();
  const std::vector<std::uint8_t> after = testing::Bytes(shape.after);
  return file->WriteJournalled(ChangeTo(shape, after));
}

// The kind of note the writes keep: one of their own, or the journal of a run.
enum class Notes { kOwn, kRunJournal };

// Stops the child when the write reaches point.
JournalPoint kill_at;
void KillAtChosenPoint(JournalPoint point) {
  if (point == kill_at) KillThisProcess();
}

class JournalTest : public ::testing::TestWithParam<Notes> {
 protected:
  // The write of shape, in a run's journal that ends with it when the parameter says so.
  [[nodiscard]] Status WriteShape(const fs::path& path, const Shape& shape) const {
    std::optional<JournalSession> session;
    if (GetParam() == Notes::kRunJournal) session.emplace();
    return Write(path, shape);
  }

  void SetUp() override {
    testing::WriteFile(photo_, kBefore);
    before_ = StateOf(photo_);
    // The journal keeps the stamp as a file time, to 100 ns.
    before_.modified.tv_nsec -= before_.modified.tv_nsec % 100;
  }

  // Kills the write of shape at point, and checks that the kill left the journal behind.
  void KillWriteAt(const Shape& shape, JournalPoint point) {
    kill_at = point;
    ASSERT_TRUE(KilledDuring([&] {
      test_hooks::at_journal_point = KillAtChosenPoint;
      (void)WriteShape(photo_, shape);
    }));
    ASSERT_EQ(state_.NoteNames().size(), 1u);
  }

  [[nodiscard]] std::string PutBackLine() const {
    return "put back " + photo_.string() + " as it was before an interrupted write";
  }

  testing::ScopedStateFolder state_;
  testing::TempDir dir_;
  fs::path photo_ = dir_ / "photo.jpg";
  FileState before_;
};

class RunJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFile(first_, kBefore);
    testing::WriteFile(second_, kBefore);
  }

  testing::ScopedStateFolder state_;
  testing::TempDir dir_;
  fs::path first_ = dir_ / "first.jpg";
  fs::path second_ = dir_ / "second.jpg";
};

TEST_P(JournalTest, KilledAtAnyPointTheNextStartPutsTheOldContentsBack) {
  for (const Shape& shape : Shapes()) {
    for (const JournalPoint point : shape.points) {
      SCOPED_TRACE(std::string(shape.name) + ", killed at point " +
                   std::to_string(static_cast<int>(point)));
      testing::WriteFile(photo_, kBefore);
      const timespec times[2] = {{0, UTIME_OMIT}, before_.modified};
      ASSERT_EQ(::utimensat(AT_FDCWD, photo_.c_str(), times, 0), 0);
      KillWriteAt(shape, point);
      const std::vector<std::u16string> done = RecoverIntents();
      // A journal never shown was never acted on: it goes without a word.
      if (point == JournalPoint::SavedBytesWritten) {
        EXPECT_TRUE(done.empty());
      } else {
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(ToUtf8(done[0]), PutBackLine());
      }
      EXPECT_TRUE(testing::ReadFile(photo_) == kBefore);
      const FileState after = StateOf(photo_);
      EXPECT_EQ(after.inode, before_.inode);
      EXPECT_EQ(after.modified.tv_sec, before_.modified.tv_sec);
      EXPECT_EQ(after.modified.tv_nsec, before_.modified.tv_nsec);
      EXPECT_TRUE(state_.NoteNames().empty());
      EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
    }
  }
}

TEST_P(JournalTest, AFinishedWriteIsTheNewContentsInTheSameFileAndLeavesNoJournal) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    testing::WriteFile(photo_, kBefore);
    ASSERT_TRUE(KilledDuring([&] {
      if (WriteShape(photo_, shape).ok()) KillThisProcess();
    }));
    EXPECT_TRUE(RecoverIntents().empty());
    EXPECT_TRUE(testing::ReadFile(photo_) == shape.after);
    EXPECT_EQ(StateOf(photo_).inode, before_.inode);
    EXPECT_TRUE(state_.NoteNames().empty());
  }
}

// Another start while the write runs passes its held journal over.
TEST_P(JournalTest, TheJournalOfARunningWriteIsLeftAlone) {
  static std::vector<std::u16string> recovered_meanwhile;
  static std::string contents_meanwhile;
  static fs::path photo;
  photo = photo_;
  test_hooks::at_journal_point = [](JournalPoint point) {
    if (point != JournalPoint::SpanWritten) return;
    recovered_meanwhile = RecoverIntents();
    contents_meanwhile = testing::ReadFile(photo);
  };
  const Shape shape = Shapes()[0];
  const Status written = WriteShape(photo_, shape);
  test_hooks::at_journal_point = nullptr;
  ASSERT_TRUE(written.ok()) << written.error().message();
  EXPECT_TRUE(recovered_meanwhile.empty());
  EXPECT_TRUE(contents_meanwhile == shape.after) << "the new bytes were not put back meanwhile";
  EXPECT_TRUE(testing::ReadFile(photo_) == shape.after);
  EXPECT_TRUE(state_.NoteNames().empty());
}

// A journal is only ever written back into the file it was written for; any other is kept,
// and said so at every start, until the user sees to it.
TEST_P(JournalTest, AJournalThatNoLongerFitsItsFileIsKeptAndReported) {
  const struct {
    const char* name;
    void (*change)(const fs::path& photo);
    const char* why;
  } cases[] = {
      {"removed", [](const fs::path& photo) { fs::remove(photo); },
       "the file is missing, or its volume is not mounted"},
      {"replaced by another file",
       [](const fs::path& photo) {
         fs::remove(photo);
         testing::WriteFile(photo, kBefore);
       },
       "the file there is no longer the one it was written for"},
      {"another size", [](const fs::path& photo) { fs::resize_file(photo, 10); },
       "the file there is no longer the one it was written for"},
      {"a folder now",
       [](const fs::path& photo) {
         fs::remove(photo);
         fs::create_directory(photo);
       },
       "it names something else now"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(photo_);
    testing::WriteFile(photo_, kBefore);
    KillWriteAt(Shapes()[0], JournalPoint::SpanWritten);
    c.change(photo_);
    const std::string left = fs::is_regular_file(photo_) ? testing::ReadFile(photo_) : "";
    const std::string line =
        "kept the journal " + (state_.Notes() / state_.NoteNames()[0]).string() +
        " of an interrupted write to " + photo_.string() + ": " + c.why + "; nothing was written";
    for (int start = 0; start < 2; ++start) {
      const std::vector<std::u16string> done = RecoverIntents();
      ASSERT_EQ(done.size(), 1u);
      EXPECT_EQ(ToUtf8(done[0]), line);
      EXPECT_EQ(state_.NoteNames().size(), 1u);
    }
    if (fs::is_regular_file(photo_)) {
      EXPECT_TRUE(testing::ReadFile(photo_) == left);
    }
    fs::remove(state_.Notes() / state_.NoteNames()[0]);
  }
}

// A volume that is not there keeps its journals; mounted again (under another device number),
// its file is put back.
TEST_P(JournalTest, AJournalWaitsForItsVolume) {
  std::string why;
  if (!testing::NtfsVolume::Available(why)) GTEST_SKIP() << why;
  testing::NtfsVolume volume;
  const fs::path photo = volume / "photo.jpg";
  testing::WriteFile(photo, kBefore);
  kill_at = JournalPoint::SpanWritten;
  ASSERT_TRUE(KilledDuring([&] {
    test_hooks::at_journal_point = KillAtChosenPoint;
    (void)WriteShape(photo, Shapes()[0]);
  }));
  volume.Unmount();
  const std::vector<std::u16string> away = RecoverIntents();
  ASSERT_EQ(away.size(), 1u);
  EXPECT_NE(ToUtf8(away[0]).find("its volume is not mounted; nothing was written"),
            std::string::npos)
      << ToUtf8(away[0]);
  volume.Mount(testing::NtfsVolume::Driver::kCaseSensitive);
  const std::vector<std::u16string> back = RecoverIntents();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(ToUtf8(back[0]),
            "put back " + photo.string() + " as it was before an interrupted write");
  EXPECT_TRUE(testing::ReadFile(photo) == kBefore);
  EXPECT_TRUE(state_.NoteNames().empty());
}

TEST_P(JournalTest, NoRoomForTheJournalLeavesTheFileUntouched) {
  testing::ScratchMount small(dir_ / "state", "tmpfs", "size=64k");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  testing::ScopedStateFolder tiny(dir_ / "state");
  const Status written = WriteShape(photo_, Shapes()[0]);
  EXPECT_EQ(written.error(), std::errc::no_space_on_device);
  EXPECT_TRUE(testing::ReadFile(photo_) == kBefore);
  EXPECT_TRUE(tiny.NoteNames().empty());
}

TEST_P(JournalTest, NoRoomForTheLongerFileLeavesTheOldContents) {
  testing::ScratchMount small(dir_ / "small", "tmpfs", "size=320k");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path photo = dir_ / "small" / "photo.jpg";
  testing::WriteFile(photo, kBefore);
  const Status written = WriteShape(photo, Shapes()[0]);
  EXPECT_EQ(written.error(), std::errc::no_space_on_device);
  EXPECT_TRUE(testing::ReadFile(photo) == kBefore);
  EXPECT_TRUE(state_.NoteNames().empty());
  EXPECT_TRUE(RecoverIntents().empty());
}

TEST_P(JournalTest, AFileOpenedForReadingIsRefusedBeforeAnythingIsNoted) {
  auto file = File::OpenPath(U16(photo_), FileAccess::Read);
  ASSERT_TRUE(file.ok());
  const std::vector<std::uint8_t> after = testing::Bytes("new");
  EXPECT_FALSE(file->WriteJournalled(ChangeBetween(testing::Bytes(kBefore), after)).ok());
  EXPECT_TRUE(state_.NoteNames().empty());
  EXPECT_TRUE(testing::ReadFile(photo_) == kBefore);
}

INSTANTIATE_TEST_SUITE_P(NoteKinds, JournalTest, ::testing::Values(Notes::kOwn, Notes::kRunJournal),
                         [](const ::testing::TestParamInfo<Notes>& kind) {
                           return kind.param == Notes::kOwn ? "OwnNote" : "RunJournal";
                         });

// A run's writes share one journal, made once; each write's note retires the one before, so a
// kill puts back only the write it interrupted, and the end of the run leaves nothing.
TEST_F(RunJournalTest, AKillPutsBackOnlyTheWriteItInterrupted) {
  const std::vector<Shape> shapes = Shapes();
  for (const JournalPoint point : shapes[2].points) {
    SCOPED_TRACE(static_cast<int>(point));
    testing::WriteFile(first_, kBefore);
    testing::WriteFile(second_, kBefore);
    kill_at = point;
    ASSERT_TRUE(KilledDuring([&] {
      const JournalSession session;
      if (!Write(first_, Shapes()[2]).ok()) return;
      if (state_.NoteNames().size() != 1) return;
      test_hooks::at_journal_point = KillAtChosenPoint;
      (void)Write(second_, Shapes()[1]);
    }));
    ASSERT_EQ(state_.NoteNames().size(), 1u);
    const std::vector<std::u16string> done = RecoverIntents();
    if (point == JournalPoint::SavedBytesWritten) {
      EXPECT_TRUE(done.empty());
    } else {
      ASSERT_EQ(done.size(), 1u);
      EXPECT_EQ(ToUtf8(done[0]),
                "put back " + second_.string() + " as it was before an interrupted write");
    }
    EXPECT_TRUE(testing::ReadFile(first_) == Shapes()[2].after);
    EXPECT_TRUE(testing::ReadFile(second_) == kBefore);
    EXPECT_TRUE(state_.NoteNames().empty());
  }
}

TEST_F(RunJournalTest, ARunsJournalIsMadeOnceAndGoesWithTheRun) {
  {
    const JournalSession session;
    EXPECT_TRUE(state_.NoteNames().empty()) << "made by the first write, not before";
    ASSERT_TRUE(Write(first_, Shapes()[0]).ok());
    const std::vector<std::string> made = state_.NoteNames();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(Write(second_, Shapes()[1]).ok());
    EXPECT_EQ(state_.NoteNames(), made);
    EXPECT_TRUE(RecoverIntents().empty()) << "held by its run";
    EXPECT_EQ(state_.NoteNames(), made);
  }
  EXPECT_TRUE(state_.NoteNames().empty());
  EXPECT_TRUE(testing::ReadFile(first_) == Shapes()[0].after);
  EXPECT_TRUE(testing::ReadFile(second_) == Shapes()[1].after);
}

// A note torn by a crash as it was written over the one before reads as none, whichever bytes
// of either reached the disk: its file was never touched.
TEST_F(RunJournalTest, ATornNoteIsNoNote) {
  kill_at = JournalPoint::JournalShown;
  ASSERT_TRUE(KilledDuring([&] {
    const JournalSession session;
    test_hooks::at_journal_point = KillAtChosenPoint;
    (void)Write(first_, Shapes()[2]);
  }));
  ASSERT_EQ(state_.NoteNames().size(), 1u);
  const fs::path journal = state_.Notes() / state_.NoteNames()[0];
  std::string bytes = testing::ReadFile(journal);
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
  testing::WriteFile(journal, bytes);
  EXPECT_TRUE(RecoverIntents().empty());
  EXPECT_TRUE(testing::ReadFile(first_) == kBefore);
  EXPECT_TRUE(state_.NoteNames().empty());
}

}  // namespace
}  // namespace stampwise::platform
