// A photo's sidecars found through its folder: a folder listed once as holding none is trusted
// only while it stays as it was listed.
#include "engine/xmp_sidecars.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;

void MakeFile(const fs::path& path) { std::ofstream(path) << "x"; }

// A day in the past: older than any stamp a change made now can get.
void SettleStamp(const fs::path& folder) {
  auto parent = platform::Folder::Open(platform::PathFromNative(folder.parent_path().string()));
  ASSERT_TRUE(parent.ok());
  const auto entry = parent->Describe(platform::PathFromNative(folder.filename().string()));
  ASSERT_TRUE(entry.ok());
  constexpr platform::FileTime kDay = platform::FileTime{24} * 3600 * 10'000'000;
  platform::StampWrite times;
  times.modified = entry->modified - kDay;
  times.accessed = entry->accessed;
  ASSERT_TRUE(parent->SetTimes(*entry, times).ok());
}

class XmpSidecarsTest : public ::testing::Test {
 protected:
  platform::Folder Open() const {
    auto folder = platform::Folder::Open(platform::PathFromNative(dir_.path().string()));
    EXPECT_TRUE(folder.ok());
    return *folder;
  }

  stampwise::testing::TempDir dir_;
  SidecarLedger ledger_;
};

TEST_F(XmpSidecarsTest, AFolderListedWithoutSidecarsFindsOneMadeSince) {
  MakeFile(dir_ / "a.heic");
  MakeFile(dir_ / "b.heic");
  SettleStamp(dir_.path());
  EXPECT_TRUE(FindSidecars(Open(), u"a.heic", ledger_).empty());
  EXPECT_TRUE(ledger_.HoldsNoSidecar(Open()));
  MakeFile(dir_ / "b.XMP");
  const auto found = FindSidecars(Open(), u"b.heic", ledger_);
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found.front().name, u"b.XMP");
  // Changed since it was listed: looked up name by name from then on, even once settled again.
  SettleStamp(dir_.path());
  EXPECT_FALSE(ledger_.HoldsNoSidecar(Open()));
}

TEST_F(XmpSidecarsTest, AFolderJustChangedOrHoldingAnyXmpFileIsLookedUpNameByName) {
  MakeFile(dir_ / "a.heic");
  EXPECT_FALSE(ledger_.HoldsNoSidecar(Open()));
  EXPECT_TRUE(FindSidecars(Open(), u"a.heic", ledger_).empty());
  MakeFile(dir_ / "a.heic.xmp");
  EXPECT_EQ(FindSidecars(Open(), u"a.heic", ledger_).size(), 1U);

  SidecarLedger other;
  MakeFile(dir_ / "c.jpg");
  MakeFile(dir_ / "other.xmp");
  SettleStamp(dir_.path());
  EXPECT_FALSE(other.HoldsNoSidecar(Open()));
  EXPECT_TRUE(FindSidecars(Open(), u"c.jpg", other).empty());
}

}  // namespace
}  // namespace stampwise
