// A run record being written: every byte appended reads back in order and the file ends at the
// last one, on a file system that reserves blocks ahead (ext4, tmpfs) and on one that does not
// (ramfs); a killed writer leaves all it appended; a full disk fails an append, not the process.
#include "platform/run_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "posix_test_support.h"
#include "support/child_process.h"
#include "support/scratch_mount.h"
#include "support/state_folder.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

namespace fs = std::filesystem;

// Appends of the sizes a record makes (entries of tens to hundreds of bytes, a photo's edits of
// tens of kilobytes), past the end of several mapped windows and reserved steps.
std::vector<std::size_t> AppendSizes() {
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < 12'000; ++i) sizes.push_back(1 + (i * 37) % 250);
  sizes.insert(sizes.begin() + 3'000, 70'000);
  sizes.insert(sizes.begin() + 6'000, 300'000);
  sizes.insert(sizes.begin() + 9'000, 1'500'000);
  return sizes;
}

std::vector<std::uint8_t> Bytes(std::size_t count, std::size_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(seed * 7 + i + 1);
  return bytes;
}

// Appends every size in turn; what was appended.
std::string AppendAll(RunRecordFile& file) {
  std::string appended;
  const std::vector<std::size_t> sizes = AppendSizes();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::vector<std::uint8_t> bytes = Bytes(sizes[i], i);
    EXPECT_TRUE(file.Append(bytes).ok()) << i;
    appended.append(bytes.begin(), bytes.end());
  }
  return appended;
}

fs::path OnlyRecord(const fs::path& state) {
  const auto records = ListRunRecords();
  EXPECT_TRUE(records.ok());
  if (!records.ok() || records->size() != 1) return {};
  return state / "stampwise" / "runs" / records->front().name;
}

struct Place {
  const char* name;
  const char* mount_type;  // nullptr: the temporary folder's own file system
};

class RunStoreTest : public ::testing::TestWithParam<Place> {
 protected:
  void SetUp() override {
    if (GetParam().mount_type != nullptr) {
      mount_.emplace(dir_ / "state", GetParam().mount_type, "size=16m");
      if (!mount_->mounted()) GTEST_SKIP() << "mounting a volume needs root";
    } else {
      fs::create_directory(dir_ / "state");
    }
    state_.emplace(dir_ / "state");
  }

  testing::TempDir dir_;
  std::optional<testing::ScratchMount> mount_;
  std::optional<testing::ScopedStateFolder> state_;
};

TEST_P(RunStoreTest, EveryAppendReadsBackAndTheFileEndsAtTheLast) {
  auto file = RunRecordFile::Create();
  ASSERT_TRUE(file.ok());
  const std::string appended = AppendAll(*file);
  const auto size = file->Size();
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(*size, appended.size());
  std::vector<std::uint8_t> tail(100);
  ASSERT_TRUE(file->ReadAt(appended.size() - tail.size(), tail).ok());
  EXPECT_TRUE(std::string(tail.begin(), tail.end()) == appended.substr(appended.size() - 100));
  ASSERT_TRUE(file->Close().ok());
  EXPECT_TRUE(testing::ReadFile(OnlyRecord(state_->base())) == appended);
}

TEST_P(RunStoreTest, AWriterThatEndsWithoutClosingLeavesWhatItAppended) {
  std::string appended;
  {
    auto file = RunRecordFile::Create();
    ASSERT_TRUE(file.ok());
    appended = AppendAll(*file);
    ASSERT_TRUE(file->SyncSoon().ok());
  }
  EXPECT_TRUE(testing::ReadFile(OnlyRecord(state_->base())) == appended);
}

TEST_P(RunStoreTest, AKilledWriterLeavesEveryByteItAppendedThenNothingButZeros) {
  const std::vector<std::uint8_t> bytes = Bytes(200'000, 3);
  const std::string appended(bytes.begin(), bytes.end());
  ASSERT_TRUE(testing::KilledDuring([&] {
    auto file = RunRecordFile::Create();
    if (!file.ok()) return;
    for (std::size_t at = 0; at < bytes.size(); at += 100) {
      if (!file->Append({bytes.data() + at, 100}).ok()) return;
    }
    testing::KillThisProcess();
  }));
  const std::string left = testing::ReadFile(OnlyRecord(state_->base()));
  ASSERT_GE(left.size(), appended.size());
  EXPECT_TRUE(left.substr(0, appended.size()) == appended);
  EXPECT_EQ(left.find_first_not_of('\0', appended.size()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Places, RunStoreTest,
                         ::testing::Values(Place{"TempFolder", nullptr}, Place{"Tmpfs", "tmpfs"},
                                           Place{"Ramfs", "ramfs"}),
                         [](const ::testing::TestParamInfo<Place>& place) {
                           return std::string(place.param.name);
                         });

TEST(RunStoreFullDiskTest, AnAppendThatFindsNoRoomFailsAndWhatCameBeforeStays) {
  testing::TempDir dir;
  testing::ScratchMount small(dir / "state", "tmpfs", "size=3m");
  if (!small.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  testing::ScopedStateFolder state(dir / "state");
  auto file = RunRecordFile::Create();
  ASSERT_TRUE(file.ok());
  std::string appended;
  Status failed;
  for (std::size_t i = 0; i < 10'000 && failed.ok(); ++i) {
    const std::vector<std::uint8_t> bytes = Bytes(1'000, i);
    failed = file->Append(bytes);
    if (failed.ok()) appended.append(bytes.begin(), bytes.end());
  }
  EXPECT_EQ(failed.error(), std::errc::no_space_on_device);
  EXPECT_GT(appended.size(), 1'000'000u);
  ASSERT_TRUE(file->Close().ok());
  EXPECT_TRUE(testing::ReadFile(OnlyRecord(state.base())) == appended);
}

}  // namespace
}  // namespace stampwise::platform
