#include "platform/intent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/folder.h"
#include "platform/posix/test_hooks.h"
#include "platform/text.h"
#include "posix_test_support.h"
#include "support/child_process.h"
#include "support/ntfs_volume.h"
#include "support/state_folder.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

namespace fs = std::filesystem;
using testing::KilledDuring;
using testing::KillThisProcess;
using testing::U16;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("$")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each test notes its steps in a state folder of its own.
class IntentTest : public ::testing::Test {
 protected:
  [[nodiscard]] std::vector<std::string> Notes() const { return state_.NoteNames(); }

  testing::ScopedStateFolder state_;
  testing::TempDir dir_;
};

TEST(IntentRecord, EveryByteOfAValueSurvivesTheNote) {
  const IntentRecord record{"rename",
                            {{"folder", "/tmp/caf\xE9 %20\n\t/x"}, {"empty", ""}, {"to", "A.TXT"}}};
  const auto decoded = DecodeIntent(EncodeIntent(record));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, record);
  const std::string text = EncodeIntent(record);
  for (const std::string& damaged :
       {std::string(), std::string("not a note\n"), text.substr(0, text.size() - 1),
        text + "folder %G1\n", text + "novalue\n"}) {
    EXPECT_FALSE(DecodeIntent(damaged).has_value()) << damaged;
  }
  // Bytes of the note's own follow a blank line, and are no fields.
  const std::string carrying = text + "\n" + std::string("\n\0kind x\n", 9);
  EXPECT_EQ(DecodeIntent(carrying), record);
  EXPECT_EQ(IntentPayloadOffset(carrying), text.size() + 1);
  EXPECT_EQ(IntentPayloadOffset(text), text.size());
}

TEST_F(IntentTest, AHeldNoteIsLeftAloneAndADroppedOneIsGone) {
  {
    auto held = NoteIntent({"temporary", {{"name", "x"}}});
    ASSERT_TRUE(held.ok()) << held.error().message();
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_TRUE(RecoverIntents().empty());
    EXPECT_EQ(Notes().size(), 1u) << "a running step is not touched";
  }
  EXPECT_TRUE(Notes().empty());
}

// A run killed while it writes a temporary file (a report, the settings) leaves it behind;
// the next start removes it and says so.
TEST_F(IntentTest, ATemporaryFileOfAKilledRunIsRemovedAtTheNextStart) {
  testing::WriteFile(dir_ / "report.txt", "old report");
  ASSERT_TRUE(KilledDuring([&] {
    auto folder = Folder::Open(U16(dir_.path()));
    auto replacement = folder->CreateReplacement(u"report.txt");
    (void)replacement->Append(testing::Bytes("half a new rep"));
    KillThisProcess();
  }));
  ASSERT_EQ(Names(dir_.path()).size(), 2u) << "the temporary file is left";
  const std::vector<std::u16string> done = RecoverIntents();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_NE(
      ToUtf8(done[0]).find("removed the temporary file " + dir_.path().string() + "/.stampwise-"),
      std::string::npos)
      << ToUtf8(done[0]);
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(testing::ReadFile(dir_ / "report.txt"), "old report");
  EXPECT_TRUE(Notes().empty());
  EXPECT_TRUE(RecoverIntents().empty()) << "nothing is done twice";
}

// On a volume that folds case, a case-only rename goes through a free name. Killed between the
// two steps, the next start finishes it; when the new name was taken meanwhile (seen here with
// the volume mounted case-sensitively, where the old name is still free), it undoes it.
TEST_F(IntentTest, AKilledTwoStepRenameIsFinishedOrUndoneAtTheNextStart) {
  std::string why;
  if (!testing::NtfsVolume::Available(why)) GTEST_SKIP() << why;
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "new name taken meanwhile" : "new name free");
    testing::NtfsVolume volume(testing::NtfsVolume::Driver::kIgnoreCase);
    testing::WriteFile(volume / "report.txt", "contents");
    ASSERT_TRUE(KilledDuring([&] {
      posix::test_hooks::between_rename_steps = KillThisProcess;
      auto folder = Folder::Open(U16(volume.root()));
      const auto entry = folder->Describe(u"report.txt");
      (void)folder->Rename(*entry, u"REPORT.TXT");
    }));
    std::vector<std::string> left = Names(volume.root());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".stampwise-rename-")) << left[0];
    if (taken) {
      volume.Remount(testing::NtfsVolume::Driver::kCaseSensitive);
      testing::WriteFile(volume / "REPORT.TXT", "another");
    }

    const std::vector<std::u16string> done = RecoverIntents();
    ASSERT_EQ(done.size(), 1u);
    volume.Remount(testing::NtfsVolume::Driver::kCaseSensitive);
    if (taken) {
      EXPECT_EQ(ToUtf8(done[0]),
                "undid the interrupted rename of " + volume.root().string() + "/report.txt");
      EXPECT_EQ(Names(volume.root()), (std::vector<std::string>{"REPORT.TXT", "report.txt"}));
      EXPECT_EQ(testing::ReadFile(volume / "report.txt"), "contents");
    } else {
      EXPECT_EQ(ToUtf8(done[0]),
                "finished the interrupted rename of " + volume.root().string() + "/REPORT.TXT");
      EXPECT_EQ(Names(volume.root()), std::vector<std::string>{"REPORT.TXT"});
    }
    EXPECT_TRUE(Notes().empty());
  }
}

}  // namespace
}  // namespace stampwise::platform
