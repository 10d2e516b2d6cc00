// stampwise-run over folders on a real NTFS volume (ntfs-3g through FUSE): the selection is
// found to lie on NTFS, so the compression and indexing choices reach its files.
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/ntfs_volume.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using testing::NtfsVolume;
using testing::Outcome;
using testing::WriteFile;

constexpr std::uint32_t kHidden = 0x2;
constexpr std::uint32_t kCompressed = 0x800;
constexpr std::uint32_t kNotIndexed = 0x2000;

// The NTFS bits as the volume stores them (4 bytes, big-endian); 0 off NTFS.
std::uint32_t StoredAttrib(const fs::path& path) {
  return testing::StoredNtfsAttributes(path).value_or(0);
}

class NtfsCliTest : public testing::CliTest {
 protected:
  static void SetUpTestSuite() {
    if (!NtfsVolume::Available(why_)) return;
    try {
      volume_.emplace();
    } catch (const std::exception& error) {
      mount_error_ = error.what();
    }
  }
  static void TearDownTestSuite() {
    volume_.reset();
    mount_error_.clear();
  }

  void SetUp() override {
    CliTest::SetUp();
    if (!mount_error_.empty()) FAIL() << mount_error_;
    if (!volume_) GTEST_SKIP() << why_;
    tree_ = *volume_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  // A tree of two files, one of them in a sub-folder.
  static void MakeTree(const fs::path& tree) {
    fs::create_directories(tree / "sub");
    WriteFile(tree / "a.txt", "a");
    WriteFile(tree / "sub/b.txt", "b");
  }

  // Every run here walks sub-folders.
  Outcome Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--set", "Folder Settings\\SubDir=1"});
    return CliTest::Run(arguments);
  }

  static bool Says(const Outcome& outcome, const std::string& line) {
    return outcome.out.find("\n" + line + "\n") != std::string::npos;
  }

  static inline std::string why_;
  static inline std::string mount_error_;  // the tools are here, yet the volume failed
  static inline std::optional<NtfsVolume> volume_;

  fs::path tree_;
};

TEST_F(NtfsCliTest, IndexingChoiceAloneReachesFilesOnlyOnNtfs) {
  const fs::path ordinary = dir_ / "ordinary";
  MakeTree(tree_);
  MakeTree(ordinary);
  const struct {
    fs::path tree;
    const char* files_line;
    std::uint32_t stored;
  } cases[] = {
      {tree_, "2 file(s) modified", kNotIndexed},
      {ordinary, "0 file(s) modified", 0},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run({"--set", "File Settings\\Index=1", c.tree.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(Says(outcome, c.files_line)) << outcome.out;
    EXPECT_TRUE(Says(outcome, "2 folder(s) modified")) << outcome.out;
    EXPECT_EQ(StoredAttrib(c.tree / "sub/b.txt") & kNotIndexed, c.stored) << c.tree;
  }
}

// Off NTFS the attribute bits live in the leading "0x..." text of user.DOSATTRIB; 0 without it.
std::uint32_t DosAttrib(const fs::path& path) {
  std::array<char, 64> text{};
  if (::getxattr(path.c_str(), "user.DOSATTRIB", text.data(), text.size() - 1) < 0) return 0;
  return static_cast<std::uint32_t>(std::strtoul(text.data(), nullptr, 16));
}

// One item on NTFS makes the whole selection NTFS: every file is walked, and only those on the
// volume take the indexing bit.
TEST_F(NtfsCliTest, MixedSelectionWalksAllFilesAndMarksOnlyThoseOnNtfs) {
  const fs::path ordinary = dir_ / "ordinary";
  MakeTree(tree_);
  MakeTree(ordinary);
  const Outcome outcome =
      Run({"--set", "File Settings\\Index=1", ordinary.string(), tree_.string()});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(Says(outcome, "4 file(s) modified")) << outcome.out;
  EXPECT_EQ(StoredAttrib(tree_ / "a.txt") & kNotIndexed, kNotIndexed);
  EXPECT_EQ(DosAttrib(ordinary / "a.txt") & kNotIndexed, 0u);
}

// Existing files cannot be compressed on this volume; that never fails an item or the run.
TEST_F(NtfsCliTest, CompressionRunSucceedsAndCompressesTheFolders) {
  MakeTree(tree_);
  const Outcome outcome =
      Run({"--set", "File Settings\\Compress=1", "--set", "File Settings\\Hidden=1", "--set",
           "Folder Settings\\Compress=1", tree_.string()});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_TRUE(Says(outcome, "2 file(s) modified")) << outcome.out;
  EXPECT_TRUE(Says(outcome, "0 file(s) failed")) << outcome.out;
  EXPECT_TRUE(Says(outcome, "2 folder(s) modified")) << outcome.out;
  EXPECT_EQ(StoredAttrib(tree_ / "a.txt") & (kHidden | kCompressed), kHidden);
  EXPECT_EQ(StoredAttrib(tree_ / "sub") & kCompressed, kCompressed);
  EXPECT_EQ(StoredAttrib(tree_) & kCompressed, kCompressed);
}

}  // namespace
}  // namespace stampwise
