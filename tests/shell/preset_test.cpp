/*
 * Exercises PresetFromSelection, which turns a selection text into starting values for the file
 * and folder settings. The fixture fills a TData as if settings had been loaded, a test creates
 * real items in a temporary directory, and Run stores the text in Shell.WMCopyData before making
 * the call. The checks then tell apart where a value came from: the stored settings, the fixed
 * start time or the item on disk. Which source wins depends on the verb that opens the text and on
 * how many files and folders it names.
 */
#include "shell/preset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/current.h"
#include "model/constants.h"
#include "platform/text.h"
#include "shell/global_data.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;

constexpr TDateTime kStart = 46000.5;       // the fixed start time of these tests
constexpr TDateTime kFromStore = 40000.25;  // a date as if read from the settings

// A template, because file and folder settings are separate records that share these six field
// names. Gathering them in an array lets one comparison cover all six states.
template <typename Record>
std::array<TCheckBoxState, 6> Attributes(const Record& record) {
  return {record.readonly, record.Archive,  record.Hidden,
          record.System,   record.Compress, record.index};
}

// What the tests expect for a kind, files or folders, that has no item in the selection.
constexpr std::array<TCheckBoxState, 6> kAllGrayed{cbGrayed, cbGrayed, cbGrayed,
                                                   cbGrayed, cbGrayed, cbGrayed};
constexpr std::array<TCheckBoxState, 6> kAllClear{cbUnchecked, cbUnchecked, cbUnchecked,
                                                  cbUnchecked, cbUnchecked, cbUnchecked};

class Preset : public ::testing::Test {
 protected:
  // Every test gets a new TData, so nothing a preset changed carries over to the next one.
  void SetUp() override {
    SetStartTime(kStart);
    data_ = std::make_unique<TData>();
    // What the settings would have put there before the preset.
    data_->Files.Hidden = cbChecked;
    // Differs from kStart, so a check can tell a stored date that was kept from one that was
    // replaced.
    data_->Files.Created.DT = kFromStore;
    data_->Files.Photo.DT = kFromStore;
    // Neither this nor SubDir below is an attribute or a date; both are there to show that a
    // preset leaves other settings alone.
    data_->Files.NameList = 33;
    data_->Folders.System = cbChecked;
    data_->Folders.Modified.DT = kFromStore;
    data_->Folders.SubDir = true;
  }

  std::u16string File(const std::string& name) {
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // its path is used.
    std::ofstream(dir_ / name) << "x";
    return Path(name);
  }
  std::u16string Folder(const std::string& name) {
    fs::create_directory(dir_ / name);
    return Path(name);
  }
  std::u16string Path(const std::string& name) {
    return platform::PathFromNative((dir_ / name).string());
  }
  void ReadOnly(const std::string& name) {
    fs::permissions(dir_ / name, fs::perms::owner_write, fs::perm_options::remove);
  }
  // Reads the expected dates from the disk, because they depend on when the test created the item.
  TCurrent Snapshot(const std::u16string& path) {
    TCurrent current;
    current.ReadInfo(path);
    return current;
  }
  // The text is a verb digit, a blank and paths that each end in a bar. With verb 1 the picked
  // path comes first and is followed by the full list of items.
  void Run(const std::u16string& text) {
    data_->Shell.WMCopyData = text;
    PresetFromSelection(*data_);
  }

  testing::TempDir dir_;
  std::unique_ptr<TData> data_;
};

// With verb 2 the values from SetUp survive. Files.readonly was not set there, so its grayed state
// is what a new TData holds.
TEST_F(Preset, SavedSettingsKeepEverythingAndMarkTheRunChanged) {
  const auto a = File("a");
  Run(u"2 " + a + u"|");
  EXPECT_TRUE(data_->Run.Changed);
  EXPECT_EQ(data_->Files.Hidden, cbChecked);
  EXPECT_EQ(data_->Files.readonly, cbGrayed);
  EXPECT_EQ(data_->Files.Created.DT, kFromStore);
  EXPECT_EQ(data_->Folders.System, cbChecked);
  EXPECT_EQ(data_->Folders.Modified.DT, kFromStore);
}

// All three files are read-only, so the aggregate is checked; none is hidden, so that state is
// clear. Several files share no single date and get the start time, while the only folder keeps
// its own dates. The folder stands between the files in the text to show that items are sorted by
// kind wherever they appear.
TEST_F(Preset, ManyFilesTakeTheAggregateAndOneFolderItsSnapshot) {
  const auto a = File("a");
  const auto b = File("b");
  const auto c = File("c");
  ReadOnly("a");
  ReadOnly("b");
  ReadOnly("c");
  const auto folder = Folder("d");
  ReadOnly("d");
  Run(u"0 " + a + u"|" + b + u"|" + folder + u"|" + c + u"|");
  EXPECT_TRUE(data_->Run.Changed);
  EXPECT_EQ(data_->Files.readonly, cbChecked);
  EXPECT_EQ(data_->Files.Hidden, cbUnchecked);
  EXPECT_EQ(data_->Files.Created.DT, kStart);
  EXPECT_EQ(data_->Files.Modified.DT, kStart);
  EXPECT_EQ(data_->Files.Accessed.DT, kStart);
  EXPECT_EQ(data_->Files.Photo.DT, kStart);
  const TCurrent snapshot = Snapshot(folder);
  EXPECT_EQ(data_->Folders.readonly, cbChecked);
  EXPECT_EQ(data_->Folders.System, cbUnchecked);
  EXPECT_EQ(data_->Folders.Created.DT, snapshot.CreatedDT);
  EXPECT_EQ(data_->Folders.Modified.DT, snapshot.ModifiedDT);
  EXPECT_EQ(data_->Folders.Accessed.DT, snapshot.AccessedDT);
  // Everything besides attributes and dates stays as stored.
  EXPECT_EQ(data_->Files.NameList, 33);
  EXPECT_TRUE(data_->Folders.SubDir);
}

// A single item gives its exact state, so the run does not count as changed. The folders have no
// item and go to grayed and the start time, which replaces the stored System state and Modified
// date.
TEST_F(Preset, OneFileIsCopiedAndTheRunStaysUnchanged) {
  const auto a = File("a.txt");
  ReadOnly("a.txt");
  Run(u"0 " + a + u"|");
  EXPECT_FALSE(data_->Run.Changed);
  const TCurrent snapshot = Snapshot(a);
  EXPECT_EQ(Attributes(data_->Files), (std::array{cbChecked, cbUnchecked, cbUnchecked, cbUnchecked,
                                                  cbUnchecked, cbUnchecked}));
  EXPECT_EQ(data_->Files.Created.DT, snapshot.CreatedDT);
  EXPECT_EQ(data_->Files.Modified.DT, snapshot.ModifiedDT);
  EXPECT_EQ(data_->Files.Accessed.DT, snapshot.AccessedDT);
  EXPECT_EQ(data_->Files.Photo.DT, kStart);  // not a photo
  EXPECT_EQ(Attributes(data_->Folders), kAllGrayed);
  EXPECT_EQ(data_->Folders.Modified.DT, kStart);
}

// The leading dot makes ".e" hidden while "d" is not, so the two disagree and Hidden turns gray.
// Both are writable, so readonly stays clear instead of gray.
TEST_F(Preset, ManyFoldersTakeTheirAggregate) {
  const auto d = Folder("d");
  const auto e = Folder(".e");
  Run(u"0 " + d + u"|" + e + u"|");
  EXPECT_TRUE(data_->Run.Changed);
  EXPECT_EQ(data_->Folders.Hidden, cbGrayed);
  EXPECT_EQ(data_->Folders.readonly, cbUnchecked);
  EXPECT_EQ(data_->Folders.Modified.DT, kStart);
  EXPECT_EQ(Attributes(data_->Files), kAllGrayed);
}

// The path is never created, and the checks expect it to count as a folder. Its states are clear,
// not grayed, because the selection does hold an item of that kind.
TEST_F(Preset, AMissingItemGivesClearAttributesAndTheStartTime) {
  Run(u"0 " + Path("gone") + u"|");
  EXPECT_EQ(Attributes(data_->Folders), kAllClear);
  EXPECT_EQ(data_->Folders.Created.DT, kStart);
  EXPECT_EQ(data_->Folders.Modified.DT, kStart);
  EXPECT_EQ(data_->Folders.Accessed.DT, kStart);
}

// The root exists and has dates of its own, yet the start time is expected in their place.
TEST_F(Preset, ADriveRootAloneGivesClearAttributesAndTheStartTime) {
  Run(u"0 /|");
  EXPECT_FALSE(data_->Run.Changed);
  EXPECT_EQ(Attributes(data_->Folders), kAllClear);
  EXPECT_EQ(data_->Folders.Created.DT, kStart);
  EXPECT_EQ(data_->Folders.Modified.DT, kStart);
  EXPECT_EQ(data_->Folders.Accessed.DT, kStart);
  EXPECT_EQ(Attributes(data_->Files), kAllGrayed);
}

// With verb 1 both kinds copy the picked file. Folder "d" is writable, so a checked
// Folders.readonly can only come from "a". That path appears twice in the text, once as the picked
// item and once in the list.
TEST_F(Preset, ThePickedItemPresetsFilesAndFolders) {
  const auto a = File("a");
  ReadOnly("a");
  const auto folder = Folder("d");
  Run(u"1 " + a + u"|" + a + u"|" + folder + u"|");
  EXPECT_TRUE(data_->Run.Changed);
  const TCurrent snapshot = Snapshot(a);
  EXPECT_EQ(data_->Files.readonly, cbChecked);
  EXPECT_EQ(data_->Folders.readonly, cbChecked);
  EXPECT_EQ(data_->Files.Modified.DT, snapshot.ModifiedDT);
  EXPECT_EQ(data_->Folders.Modified.DT, snapshot.ModifiedDT);
}

// The picked folder is also the only item. Files must not copy it, as the selection holds none,
// and they lose their stored Hidden state and Created date to the defaults.
TEST_F(Preset, ThePickedItemLeavesAKindWithoutItemsAtTheDefaults) {
  const auto folder = Folder("d");
  ReadOnly("d");
  Run(u"1 " + folder + u"|" + folder + u"|");
  EXPECT_EQ(data_->Folders.readonly, cbChecked);
  EXPECT_EQ(Attributes(data_->Files), kAllGrayed);
  EXPECT_EQ(data_->Files.Created.DT, kStart);
}

// The text has no verb to read. The error must come before the first change to the settings, so
// the values from SetUp are still there afterwards.
TEST_F(Preset, AnUnreadableTextPresetsNothing) {
  data_->Shell.WMCopyData = u"?";
  EXPECT_THROW(PresetFromSelection(*data_), SelectionError);
  EXPECT_FALSE(data_->Run.Changed);
  EXPECT_EQ(data_->Files.Hidden, cbChecked);
  EXPECT_EQ(data_->Files.Created.DT, kFromStore);
}

}  // namespace
}  // namespace stampwise
