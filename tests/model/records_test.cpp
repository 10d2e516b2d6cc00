/*
 * Pins the default values of the file, folder and program settings and the date limits they draw
 * on. The start time is set first, since the records copy it into their date fields when they are
 * built. Template helpers check what the file and folder records share, and each test adds the
 * fields its own record has besides.
 */
#include "model/records.h"

#include <gtest/gtest.h>

#include "platform/calendar.h"

namespace stampwise {
namespace {

// 2026-12-22 15:45:30, fixed so the defaults can be compared.
const TDateTime kStart = *EncodeDateTime({2026, 12, 22, 15, 45, 30, 0});

// Used by the tests that build records; without the fixed start time their default dates could not
// be compared with kStart.
class FreshModel : public ::testing::Test {
 protected:
  void SetUp() override { SetStartTime(kStart); }
};

// Serves both the records and their filters, which name the six attributes alike. cbGrayed is the
// state in which an attribute is left as it is.
template <class Record>
void ExpectAttributesUnchanged(const Record& r) {
  for (const TCheckBoxState state :
       {r.readonly, r.Hidden, r.System, r.Archive, r.Compress, r.index}) {
    EXPECT_EQ(state, cbGrayed);
  }
}

// The fields TFile and TFolder share, with the same defaults.
template <class Record>
void ExpectSharedDefaults(const Record& r) {
  ExpectAttributesUnchanged(r);
  EXPECT_FALSE(r.DateTime);
  // The three rows and all mask parts start switched on. The photo row is left out because only
  // files have it and its defaults are the opposite.
  for (const bool on : {r.Created.Date, r.Created.Time, r.Modified.Date, r.Modified.Time,
                        r.Accessed.Date, r.Accessed.Time, r.MaskYear, r.MaskMonth, r.MaskDay,
                        r.MaskHour, r.MaskMinute, r.MaskSecond, r.RandomStrict}) {
    EXPECT_TRUE(on);
  }
  for (const bool off : {r.Created.Toggle, r.Modified.Toggle, r.Accessed.Toggle, r.Limit,
                         r.LimitMinForce, r.LimitMaxForce}) {
    EXPECT_FALSE(off);
  }
  for (const TDateTime entered : {r.Created.DT, r.Modified.DT, r.Accessed.DT})
    EXPECT_EQ(entered, kStart);
  for (const std::int32_t zero :
       {r.Created.List, r.Modified.List, r.Accessed.List, r.NameList, r.OffsetYear, r.OffsetMonth,
        r.OffsetDay, r.OffsetHour, r.OffsetMinute, r.OffsetSecond}) {
    EXPECT_EQ(zero, 0);
  }
  for (const TDateTime low : {r.RandomDateMin, r.RandomTimeMin, r.LimitDateMin, r.LimitTimeMin}) {
    // 29221 days after 1899-12-30, a whole number, so the time limits start at midnight.
    EXPECT_EQ(low, 29221.0);  // 1980-01-01 00:00:00
    EXPECT_EQ(TimePart(low), 0.0);
  }
  // The upper bounds take both the date and the time of day from the start time.
  for (const TDateTime high : {r.RandomDateMax, r.RandomTimeMax, r.LimitDateMax, r.LimitTimeMax}) {
    EXPECT_EQ(high, kStart);
    EXPECT_EQ(TimePart(high), TimePart(kStart));
  }
}

// The three switches are off, so the values below them are only what a user finds on turning one
// on.
template <class Filter>
void ExpectInactiveFilter(const Filter& f) {
  EXPECT_FALSE(f.DT);
  EXPECT_FALSE(f.Attribute);
  EXPECT_FALSE(f.name);
  EXPECT_TRUE(f.NameInclude);
  EXPECT_TRUE(f.NameList.empty());
  EXPECT_EQ(f.DTList, 50u);
  // Both ends are the start time, unlike the random and limit ranges, which begin in 1980.
  for (const TDateTime bound : {f.DTDateMin, f.DTDateMax, f.DTTimeMin, f.DTTimeMax}) {
    EXPECT_EQ(bound, kStart);
  }
  ExpectAttributesUnchanged(f);
}

// The photo row starts with Date and Time off, while the other three rows have them on.
TEST_F(FreshModel, FileDefaults) {
  const TFile file;
  ExpectSharedDefaults(file);
  EXPECT_FALSE(file.Photo.Date);
  EXPECT_FALSE(file.Photo.Time);
  EXPECT_FALSE(file.Photo.Toggle);
  EXPECT_EQ(file.Photo.DT, kStart);
  EXPECT_EQ(file.Photo.List, 0);
  ExpectInactiveFilter(file.Filter);
  EXPECT_FALSE(file.Filter.Size);
  // The codes of the size and unit lists start at 70 and 80, so 0 is not their default as it is
  // for the row lists.
  EXPECT_EQ(file.Filter.SizeMin, 0u);
  EXPECT_EQ(file.Filter.SizeMax, 0u);
  EXPECT_EQ(file.Filter.SizeList, 70u);
  EXPECT_EQ(file.Filter.UnitList, 80u);
  EXPECT_FALSE(file.Filter.NameGroup);
}

TEST_F(FreshModel, FolderDefaults) {
  const TFolder folder;
  ExpectSharedDefaults(folder);
  EXPECT_FALSE(folder.SubDir);
  EXPECT_FALSE(folder.Offset);
  ExpectInactiveFilter(folder.Filter);
}

TEST_F(FreshModel, SettingsDefaults) {
  const TSettings s;
  for (const bool flag : {s.FileSave, s.FolderSave, s.OtherIcon, s.OtherCurrent, s.OtherSaved,
                          s.OtherDetail, s.OtherReport, s.OtherConfirm}) {
    EXPECT_TRUE(flag);
  }
  // An empty position means none has been saved yet.
  for (const std::u16string* position : {&s.PosMN, &s.PosFIF, &s.PosFOF, &s.PosREP}) {
    EXPECT_TRUE(position->empty());
  }
}

// The latest date is also compared in whole milliseconds, so a constant that differs only in the
// last bits of its double still passes.
TEST(ModuleConstants, DateBounds) {
  EXPECT_EQ(EarliestDate, *EncodeDate(1601, 1, 1));
  EXPECT_EQ(DefaultMinDate, *EncodeDate(1980, 1, 1));
  // 23:59:00, not 23:59:59.
  EXPECT_EQ(DecodeDateTime(LatestDate), (CalendarTime{9999, 12, 31, 23, 59, 0, 0}));
  EXPECT_EQ(ToMilliseconds(LatestDate),
            ToMilliseconds(*EncodeDateTime({9999, 12, 31, 23, 59, 0, 0})));
}

// Sets the time itself, as it does not use the fixture. The default upper date must follow the
// start time rather than the clock.
TEST(ModuleConstants, StartTimeIsTakenOnce) {
  SetStartTime(kStart);
  EXPECT_EQ(StartTime(), kStart);
  EXPECT_EQ(DefaultMaxDate(), kStart);
  EXPECT_EQ(StartTime(), StartTime());
}

}  // namespace
}  // namespace stampwise
