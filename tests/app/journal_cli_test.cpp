// A photo rewrite killed at chosen points of its journalled write; then the real start of
// stampwise-run, which must put the old photo back whole, say so, and leave nothing beside it.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "jpeg_tools.h"
#include "photo/exif_data.h"
#include "photo/file_byte_source.h"
#include "photo/plan_write.h"
#include "photo/png_chunks.h"
#include "platform/journal_test_hooks.h"
#include "platform/text.h"
#include "support/child_process.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using platform::test_hooks::JournalPoint;
using testing::Contents;
using testing::Outcome;

// Checks crash recovery by comparing bytes and messages after a child process was killed in the
// middle of a write. SetUp makes the photo and keeps its old bytes and the bytes an unbroken
// rewrite gives. A test then picks a point through kill_at, lets the child die there, and calls
// Run, whose start does the recovery. The child and the runs must share one XDG_STATE_HOME, since
// the journal that links them lies there.
constexpr TDateTime kNewDate = 44381.385416666664;  // 2021-07-04 09:15:00

// Stops the child when the write reaches this point.
JournalPoint kill_at;
// Called at the journal points the write passes; those that differ from kill_at return and let it
// go on, so the child dies at the first match.
void KillAtChosenPoint(JournalPoint point) {
  if (point == kill_at) testing::KillThisProcess();
}

class JournalCliTest : public testing::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    for (const char* tool : {"convert", "exiftool"}) {
      if (!testing::Installed(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    // MakeJpeg splits this string at a space followed by '-', so it yields two arguments; the
    // space inside each date is followed by a digit and stays.
    testing::MakeJpeg(photo_,
                      "-DateTimeOriginal=2001:02:03 04:05:06 -ModifyDate=2001:02:03 04:05:06");
    old_ = Contents(photo_);
    TExifData exif;
    // A view into old_, not a copy: old_ must stay unchanged while bytes is in use.
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(old_.data()), old_.size());
    exif.LoadFromStream(bytes);
    // The same change the children make, so new_ is what their finished file must equal. The day
    // fraction is 9.25 hours / 24 = 0.385416...
    exif.SetDateTimeOriginal(kNewDate);
    const std::vector<std::uint8_t> rewritten = exif.RewriteGraphic(bytes);
    new_.assign(rewritten.begin(), rewritten.end());
  }

  // Rewrites the photo's metadata in a child that is killed at point, with the state folder the
  // runs use; false when the child was not killed.
  bool KilledAt(JournalPoint point) {
    // Set before the child starts, because the hook reads it there.
    kill_at = point;
    return testing::KilledDuring([&] {
      ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
      platform::test_hooks::at_journal_point = KillAtChosenPoint;
      TExifData exif;
      const std::u16string path = platform::PathFromNative(photo_.string());
      exif.LoadFromGraphic(path);
      exif.SetDateTimeOriginal(kNewDate);
      exif.SaveToGraphic(path);
    });
  }

  // Lists one level of folder, in no fixed order. With the error_code a missing folder gives an
  // empty list instead of an exception, so callers cannot tell missing from empty.
  [[nodiscard]] std::vector<std::string> Left(const fs::path& folder) const {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Built from the base class's dir_, which must have its value before this member is initialized.
  fs::path photo_ = dir_ / "tree" / "photo.jpg";
  std::string old_;
  std::string new_;
};

TEST_F(JournalCliTest, AKilledRewriteLeavesTheOldPhotoAfterTheNextStart) {
  std::vector<JournalPoint> points = {JournalPoint::SavedBytesWritten, JournalPoint::JournalShown,
                                      JournalPoint::SpanWritten, JournalPoint::FileFlushed};
  // A point the write never reaches would leave the child alive and fail the ASSERT below, so
  // growth and cutting are tried only when the sizes call for them; with equal sizes neither is.
  if (new_.size() > old_.size()) points.push_back(JournalPoint::FileGrown);
  if (new_.size() < old_.size()) points.push_back(JournalPoint::FileCut);
  for (const JournalPoint point : points) {
    SCOPED_TRACE(static_cast<int>(point));
    // Puts the old bytes back so that no round depends on the one before.
    testing::WriteFile(photo_, old_);
    ASSERT_TRUE(KilledAt(point));
    // Even --help, which names no item, has to trigger the recovery.
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    // A journal not yet shown was never acted on: it goes without a word.
    if (point == JournalPoint::SavedBytesWritten) {
      EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    } else {
      EXPECT_NE(
          outcome.err.find("An interrupted run had left work half done; Stampwise\n  put back " +
                           photo_.string() + " as it was before an interrupted write\n"),
          std::string::npos)
          << outcome.err;
    }
    EXPECT_TRUE(Contents(photo_) == old_);
    EXPECT_EQ(Left(dir_ / "tree"), std::vector<std::string>{"photo.jpg"});
    EXPECT_TRUE(Left(dir_ / "state" / "stampwise").empty());
    // A second start must be silent, which shows that the first one cleared the journal as well as
    // the photo's damage.
    EXPECT_TRUE(Run({"--help"}).err.empty()) << "nothing is left to do";
  }
}

TEST_F(JournalCliTest, AFinishedRewriteIsTheNewPhotoAndNothingIsPutBack) {
  // No hook is set here: the child dies only after SaveToGraphic has returned, so the next start
  // must not undo a complete write.
  ASSERT_TRUE(testing::KilledDuring([&] {
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    TExifData exif;
    const std::u16string path = platform::PathFromNative(photo_.string());
    exif.LoadFromGraphic(path);
    exif.SetDateTimeOriginal(kNewDate);
    exif.SaveToGraphic(path);
    testing::KillThisProcess();
  }));
  EXPECT_TRUE(Run({"--help"}).err.empty());
  EXPECT_TRUE(Contents(photo_) == new_);
}

TEST_F(JournalCliTest, AJournalThatNoLongerFitsItsPhotoIsKeptAndReportedAtEveryStart) {
  ASSERT_TRUE(KilledAt(JournalPoint::SpanWritten));
  fs::remove(photo_);
  testing::WriteFile(photo_, "another file now");
  // The second round shows that reporting the journal does not use it up: the message comes again
  // and one entry still lies in the state folder.
  for (int start = 0; start < 2; ++start) {
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.err.find(" of an interrupted write to " + photo_.string() +
                               ": the file there is no longer the one it was written for; "
                               "nothing was written"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(Contents(photo_), "another file now");
    EXPECT_EQ(Left(dir_ / "state" / "stampwise").size(), 1u);
  }
}

// A PNG's eXIf chunk and its CRC are two spans: killed between them, the next start puts the old
// file back whole, never a chunk whose CRC does not match.
TEST_F(JournalCliTest, APatchKilledBetweenAChunkAndItsCrcLeavesTheOldFile) {
  const fs::path png = dir_ / "tree" / "photo.png";
  ASSERT_EQ(
      std::system(("convert -size 6x4 gradient:green-yellow " + testing::Quoted(png.string()) +
                   " && exiftool -q -q -overwrite_original "
                   "'-DateTimeOriginal=2001:02:03 04:05:06' " +
                   testing::Quoted(png.string()))
                      .c_str()),
      0);
  const std::string old_png = Contents(png);
  // Set directly, since KilledAt would run the whole photo rewrite instead of the PNG patch below.
  kill_at = JournalPoint::SpanWritten;
  ASSERT_TRUE(testing::KilledDuring([&] {
    ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
    platform::test_hooks::at_journal_point = KillAtChosenPoint;
    auto file = platform::File::OpenPath(platform::PathFromNative(png.string()),
                                         platform::FileAccess::ReadWrite);
    if (!file.ok()) return;
    const TFileByteSource source(*file);
    const TPatchOutcome plan = PlanPngDates(source, TDateTimeTagValue(kNewDate));
    // With a single span there would be no gap to die in. The child then ends without being
    // killed, as it does when the file cannot be opened, and the ASSERT fails instead of passing
    // for the wrong reason.
    if (plan.Ok() && plan.Get().size() > 1) (void)WritePatchPlan(*file, plan.Get(), source.Size());
  }));
  const Outcome outcome = Run({"--help"});
  EXPECT_NE(outcome.err.find("put back " + png.string() + " as it was before an interrupted write"),
            std::string::npos)
      << outcome.err;
  EXPECT_TRUE(Contents(png) == old_png);
}

}  // namespace
}  // namespace stampwise
