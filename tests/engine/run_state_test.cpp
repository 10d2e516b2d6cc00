/*
 * Checks two things a TRun works out: whether the files need a scan at all, and the oldest and
 * newest dates it has seen. For the first, Initialze takes the file settings, the folder settings
 * and the NTFS flag, and DoFileScan gives the answer. For the second, ONInitialize comes first,
 * then the ONAddDT calls, and the two getters fill the variables passed to them. Calling
 * ONInitialize again returns a used run to its empty state.
 */
#include "engine/run_state.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/stamp_text.h"

namespace stampwise {
namespace {

using testing::At;

// Every row starts from fresh default settings and changes only what its set function touches. The
// compression rows show the NTFS flag at work: the same cbChecked gives no scan with the flag off
// and a scan with it on.
TEST(RunState, FileScanIsDecidedByWhatTheSettingsAskOfFiles) {
  const struct {
    const char* name;
    std::function<void(TFile&, TFolder&)> set;
    bool is_ntfs;
    bool scan;
  } cases[] = {
      {"nothing asked", [](TFile&, TFolder&) {}, true, false},
      {"read-only", [](TFile& f, TFolder&) { f.readonly = cbUnchecked; }, false, true},
      {"system", [](TFile& f, TFolder&) { f.System = cbChecked; }, false, true},
      {"compression off NTFS", [](TFile& f, TFolder&) { f.Compress = cbChecked; }, false, false},
      {"compression on NTFS", [](TFile& f, TFolder&) { f.Compress = cbChecked; }, true, true},
      {"index on NTFS", [](TFile& f, TFolder&) { f.index = cbUnchecked; }, true, true},
      {"name case", [](TFile& f, TFolder&) { f.NameList = 30; }, false, true},
      {"stamps with nothing to change",
       [](TFile& f, TFolder&) {
         f.DateTime = true;
         // At least one of these six parts is on by default, which is why the later row that sets
         // only DateTime does scan.
         f.Created.Date = f.Created.Time = f.Modified.Date = f.Modified.Time = false;
         f.Accessed.Date = f.Accessed.Time = false;
       },
       false, false},
      {"entered date applied", [](TFile& f, TFolder&) { f.DateTime = true; }, false, true},
      {"entered date without DateTime", [](TFile&, TFolder&) {}, false, false},
      {"photo source list",
       [](TFile& f, TFolder&) {
         f.DateTime = true;
         f.Created.Date = f.Created.Time = f.Modified.Date = f.Modified.Time = false;
         f.Accessed.Date = f.Accessed.Time = false;
         f.Photo.Toggle = true;
         f.Photo.List = 5;
       },
       false, true},
      {"toggle with No changes",
       [](TFile& f, TFolder&) {
         f.DateTime = true;
         // With Toggle on, the list replaces the entered date. DateTime alone would scan, but
         // these lists are still at their default and ask for nothing.
         f.Created.Toggle = f.Modified.Toggle = f.Accessed.Toggle = f.Photo.Toggle = true;
       },
       false, false},
      {"folder redated from newest file, its DateTime off",
       [](TFile&, TFolder& d) {
         d.Modified.Toggle = true;
         // Lists 17 and 18 take a folder's date from its files, so the files must be visited
         // although no file setting asks for it.
         d.Modified.List = 17;
       },
       false, true},
      {"folder redated from oldest file, toggle off",
       [](TFile&, TFolder& d) { d.Accessed.List = 18; }, false, false},
      {"folder value from the folder tab",
       [](TFile&, TFolder& d) {
         d.Created.Toggle = true;
         d.Created.List = 9;
       },
       false, false},
  };
  for (const auto& c : cases) {
    TFile files;
    TFolder folders;
    c.set(files, folders);
    TRun run;
    run.Initialze(files, folders, c.is_ntfs);
    EXPECT_EQ(run.DoFileScan(), c.scan) << c.name;
    EXPECT_TRUE(run.Processing) << c.name;
  }
}

TEST(RunState, TrackingKeepsOldestAndNewestToTheMillisecond) {
  TRun run;
  run.ONInitialize();
  EXPECT_FALSE(run.ONDTChanged);
  run.ONAddDT(At("2020-01-01 00:00:00"), At("2021-06-01 12:00:00.500"), At("2022-01-01 00:00:00"));
  run.ONAddDT(At("2019-01-01 00:00:00"), At("2021-06-01 12:00:00.500"), At("2023-01-01 00:00:00"));
  EXPECT_TRUE(run.ONDTChanged);
  TDateTime created = 0, modified = 0, accessed = 0;
  run.ONGetOldestDT(created, modified, accessed);
  EXPECT_EQ(testing::Text(created), "2019-01-01 00:00:00.000");
  EXPECT_EQ(testing::Text(modified), "2021-06-01 12:00:00.500");
  EXPECT_EQ(testing::Text(accessed), "2022-01-01 00:00:00.000");
  run.ONGetNewestDT(created, modified, accessed);
  EXPECT_EQ(testing::Text(created), "2020-01-01 00:00:00.000");
  EXPECT_EQ(testing::Text(accessed), "2023-01-01 00:00:00.000");

  // Reset: the bounds of a valid date, and nothing tracked.
  run.ONInitialize();
  EXPECT_FALSE(run.ONDTChanged);
  run.ONGetOldestDT(created, modified, accessed);
  // The empty limits are swapped, oldest at LatestDate and newest at EarliestDate, so a valid date
  // added later can replace either.
  EXPECT_EQ(created, LatestDate);
  run.ONGetNewestDT(created, modified, accessed);
  EXPECT_EQ(created, EarliestDate);
}

}  // namespace
}  // namespace stampwise
