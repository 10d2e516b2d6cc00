/*
 * Checks how settings turn into new stamps, attribute bits and names. A test builds settings and
 * an item, passes them to ChangeStamps, ChangeAttributes or ModifyInfo, and compares the outcome
 * with literal values. Stamps are worked out in two phases, entered values first and List sources
 * second, so a row can pick up a stamp that an earlier row has just rewritten. Files follow TFile
 * and folders TFolder; folders can also draw on a TRun that holds the stamps of walked files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/change_attributes.h"
#include "engine/change_stamps.h"
#include "engine/current.h"
#include "engine/date_arithmetic.h"
#include "engine/random_source.h"
#include "engine/run_state.h"
#include "engine/volume.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stamp_text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using platform::kAttrArchive, platform::kAttrCompressed, platform::kAttrHidden,
    platform::kAttrNotContentIndexed, platform::kAttrReadOnly, platform::kAttrSystem;
using testing::At;
using testing::Text;

// Entered values of every row; each stamp keeps its value unless a case gives it a source.
template <typename Settings>
Settings Stamping() {
  Settings settings;
  settings.DateTime = true;
  // The entered dates differ in every field, so the value that turns up in a stamp tells which row
  // it came from.
  settings.Created.DT = At("2001-01-01 01:01:01");
  settings.Modified.DT = At("2002-02-02 02:02:02");
  settings.Accessed.DT = At("2003-03-03 03:03:03");
  // With Toggle set, a row does not write its entered value into its own stamp, yet other rows can
  // still read that value through their List code.
  settings.Created.Toggle = settings.Modified.Toggle = settings.Accessed.Toggle = true;
  // One day and thirty seconds, used by List code 15: 2010-05-10 10:10:10 becomes 2010-05-11
  // 10:10:40.
  settings.OffsetDay = 1;
  settings.OffsetSecond = 30;
  // The branch is discarded when Settings is TFolder, so the template compiles for a type without
  // a Photo row.
  if constexpr (std::is_same_v<Settings, TFile>) {
    settings.Photo.DT = At("2004-04-04 04:04:04");
    settings.Photo.Date = settings.Photo.Time = true;
    settings.Photo.Toggle = true;
  }
  return settings;
}

// The stamps differ in every field down to the milliseconds (.100 to .400). A result therefore
// shows its source, and a trailing .000 shows that the milliseconds were cut on the way.
TCurrent PhotoItem() {
  TCurrent item;
  item.FullName = u"photo.jpg";
  item.IsFile = item.IsPhoto = item.HasExif = true;
  item.CreatedDT = At("2010-05-10 10:10:10.100");
  item.ModifiedDT = At("2011-06-11 11:11:11.200");
  item.AccessedDT = At("2012-07-12 12:12:12.300");
  item.Photo = At("2013-08-13 13:13:13.400");
  return item;
}

TCurrent FolderItem() {
  TCurrent item = PhotoItem();
  item.FullName = u"album";
  item.IsFile = item.IsPhoto = item.HasExif = false;
  return item;
}

struct SourceCase {
  std::int32_t code;
  const char* expected;
};

// Pairs a settings row with the item stamp it governs, both as pointers to members, so a single
// loop can set any row and read back its stamp.
template <typename Settings>
struct StampCases {
  TStampRow Settings::*row;
  TDateTime TCurrent::*stamp;
  const char* name;
  std::vector<SourceCase> cases;
};

// Codes 1 to 4 copy the entered date of the created, modified, accessed or photo row; 5 to 8 copy
// the item's current stamps in the same order, without milliseconds. A row whose code points at
// itself keeps its stamp whole: created under 5 stays at 10:10:10.100, while modified under 5
// becomes 2010-05-10 10:10:10.000.
TEST(ChangeStamps, FileStampsByListCode) {
  const char* created = "2010-05-10 10:10:10.100";
  const char* modified = "2011-06-11 11:11:11.200";
  const char* accessed = "2012-07-12 12:12:12.300";
  const char* photo = "2013-08-13 13:13:13.400";
  const StampCases<TFile> stamps[] = {
      {&TFile::Created,
       &TCurrent::CreatedDT,
       "created",
       {{0, created},
        {1, created},
        {2, "2002-02-02 02:02:02"},
        {3, "2003-03-03 03:03:03"},
        {4, "2004-04-04 04:04:04"},
        {5, created},
        {6, "2011-06-11 11:11:11"},
        {7, "2012-07-12 12:12:12"},
        {8, "2013-08-13 13:13:13"},
        {9, created},
        {12, created},
        {14, created},
        {15, "2010-05-11 10:10:40"},
        {17, created},
        {18, created},
        {19, created},  // the name holds no date
        {20, created},
        {-1, created}}},
      {&TFile::Modified,
       &TCurrent::ModifiedDT,
       "modified",
       {{1, "2001-01-01 01:01:01"},
        {2, modified},
        {5, "2010-05-10 10:10:10"},
        {6, modified},
        {8, "2013-08-13 13:13:13"},
        {15, "2011-06-12 11:11:41"},
        {10, modified}}},
      {&TFile::Accessed,
       &TCurrent::AccessedDT,
       "accessed",
       {{1, "2001-01-01 01:01:01"},
        {3, accessed},
        {4, "2004-04-04 04:04:04"},
        {7, accessed},
        {6, "2011-06-11 11:11:11"},
        {15, "2012-07-13 12:12:42"},
        {11, accessed}}},
      {&TFile::Photo,
       &TCurrent::Photo,
       "photo",
       {{1, "2001-01-01 01:01:01"},
        {4, photo},
        {5, "2010-05-10 10:10:10"},
        {8, photo},
        {15, "2013-08-14 13:13:43.400"},  // the photo date keeps its milliseconds
        {13, photo}}},
  };
  RandomSource random(1);
  for (const StampCases<TFile>& stamp : stamps) {
    for (const SourceCase& c : stamp.cases) {
      TFile files = Stamping<TFile>();
      (files.*stamp.row).List = c.code;
      TCurrent item = PhotoItem();
      ChangeStamps(item, files, random);
      EXPECT_EQ(Text(item.*stamp.stamp), Text(At(c.expected))) << stamp.name << " code " << c.code;
    }
  }
}

// A date in the name replaces the parts it holds and the mask lets through; the rest stays from
// the stamp. IMG-20210704-WA0001.jpg has no time, so modified 2011-06-11 11:11:11.200 becomes
// 2021-07-04 11:11:11. A name without a usable date, such as one with month 13, leaves even the
// milliseconds and sets NameHoldsNoDate.
TEST(ChangeStamps, NameDateRowsReadTheItemsOwnNameUnderTheMask) {
  struct Case {
    const char* name;
    TStampRow TFile::*row;
    TDateTime TCurrent::*stamp;
    bool mask_year;
    const char* pattern;
    const char* expected;
    bool no_date;
  } cases[] = {
      {"IMG_20210704_091500.jpg", &TFile::Modified, &TCurrent::ModifiedDT, true, "",
       "2021-07-04 09:15:00", false},
      {"IMG-20210704-WA0001.jpg", &TFile::Modified, &TCurrent::ModifiedDT, true, "",
       "2021-07-04 11:11:11", false},
      {"IMG-20210704-WA0001.jpg", &TFile::Photo, &TCurrent::Photo, true, "", "2021-07-04 13:13:13",
       false},
      {"IMG_20210704_091500.jpg", &TFile::Created, &TCurrent::CreatedDT, false, "",
       "2010-07-04 09:15:00", false},
      {"scan 04.07.2021.tif", &TFile::Accessed, &TCurrent::AccessedDT, true, "Scan DD.MM.YYYY*",
       "2021-07-04 12:12:12", false},
      {"IMG_1234.jpg", &TFile::Modified, &TCurrent::ModifiedDT, true, "", "2011-06-11 11:11:11.200",
       true},
      {"20211399_120000.jpg", &TFile::Photo, &TCurrent::Photo, true, "", "2013-08-13 13:13:13.400",
       true},
  };
  RandomSource random(1);
  for (const Case& c : cases) {
    TFile files = Stamping<TFile>();
    (files.*c.row).List = CodeOf(DateSource::NameDate);
    files.MaskYear = c.mask_year;
    // The pattern Scan DD.MM.YYYY* matches scan 04.07.2021.tif, so letter case does not count, and
    // it settles that 04 is the day and 07 the month.
    files.DatePattern = AsciiToU16(c.pattern);
    TCurrent item = PhotoItem();
    // FullName stays photo.jpg, which holds no date, so a dated result shows that the name was
    // taken from NameAsRead.
    item.NameAsRead = u"/pictures/" + AsciiToU16(c.name);
    ChangeStamps(item, files, random);
    EXPECT_EQ(Text(item.*c.stamp), Text(At(c.expected))) << c.name;
    EXPECT_EQ(item.NameHoldsNoDate, c.no_date) << c.name;
  }
  TFolder folders = Stamping<TFolder>();
  folders.Modified.List = CodeOf(DateSource::NameDate);
  TCurrent folder = FolderItem();
  folder.NameAsRead = u"/pictures/2021-07-04 Holiday";
  ChangeStamps(folder, folders, TRun{}, random);
  EXPECT_EQ(Text(folder.ModifiedDT), Text(At("2021-07-04 11:11:11")));
}

// The Date and Time flags choose which half of the entered value is taken, and the mask then
// narrows it part by part. With just day and hour let through, 2021-02-15 08:30:00 entered over
// 2021-01-31 10:00:00.600 gives 2021-01-15 08:00:00.
TEST(ChangeStamps, EnteredRowsUseTheirDateAndTimeFlags) {
  struct Case {
    bool date, time;
    DateTimeMask mask;
    const char* expected;
  } cases[] = {
      {true, false, {}, "2021-02-15 10:00:00"},
      {false, true, {}, "2021-01-31 08:30:00"},
      {true, true, {}, "2021-02-15 08:30:00"},
      {false, false, {}, "2021-01-31 10:00:00"},  // only the milliseconds go
      {true, true, {true, false, false, true, false, false}, "2021-01-15 08:00:00"},
  };
  RandomSource random(1);
  for (const Case& c : cases) {
    TFile files;
    files.DateTime = true;
    files.Created.DT = At("2021-02-15 08:30:00");
    files.Created.Date = c.date;
    files.Created.Time = c.time;
    files.MaskDay = c.mask.day;
    files.MaskMonth = c.mask.month;
    files.MaskYear = c.mask.year;
    files.MaskHour = c.mask.hour;
    files.MaskMinute = c.mask.minute;
    files.MaskSecond = c.mask.second;
    TCurrent item = PhotoItem();
    item.CreatedDT = At("2021-01-31 10:00:00.600");
    ChangeStamps(item, files, random);
    EXPECT_EQ(Text(item.CreatedDT), Text(At(c.expected))) << c.date << c.time;
  }
}

TEST(ChangeStamps, AnImpossibleMaskedDateRaises) {
  TFile files;
  files.DateTime = true;
  files.Created.DT = At("2021-02-15 08:30:00");
  files.Created.Time = false;
  // Only the month passes the mask, so the entered February meets day 31 and year 2021 of the
  // stamp. 2021-02-31 does not exist, and the call raises instead of moving to a nearby day.
  files.MaskDay = files.MaskYear = false;
  TCurrent item = PhotoItem();
  item.CreatedDT = At("2021-01-31 10:00:00");
  RandomSource random(1);
  EXPECT_THROW(ChangeStamps(item, files, random), EDateConversion);
}

TEST(ChangeStamps, NothingChangesWithoutTheMasterSwitch) {
  TFile files = Stamping<TFile>();
  files.DateTime = false;
  // The rows are set to change in different ways: copying an entered date, writing their own,
  // adding the offset and drawing at random. With DateTime off, none of these may happen.
  files.Created.List = 2;
  files.Modified.Toggle = false;
  files.Accessed.List = 15;
  files.Photo.List = 16;
  TCurrent item = PhotoItem();
  RandomSource random(1);
  ChangeStamps(item, files, random);
  const TCurrent before = PhotoItem();
  EXPECT_EQ(Text(item.CreatedDT), Text(before.CreatedDT));
  EXPECT_EQ(Text(item.ModifiedDT), Text(before.ModifiedDT));
  EXPECT_EQ(Text(item.AccessedDT), Text(before.AccessedDT));
  EXPECT_EQ(Text(item.Photo), Text(before.Photo));
}

TEST(ChangeStamps, LaterStampsSeeEarlierResults) {
  RandomSource random(1);
  {  // the modified stamp takes the created stamp that phase 1 entered
    TFile files = Stamping<TFile>();
    // Lets phase 1 write the entered 2001-01-01 01:01:01 over the created stamp. Had modified read
    // the stamp as it was before the call, the result would be 2010-05-10 10:10:10.
    files.Created.Toggle = false;
    files.Modified.List = 5;
    TCurrent item = PhotoItem();
    ChangeStamps(item, files, random);
    EXPECT_EQ(Text(item.ModifiedDT), Text(At("2001-01-01 01:01:01")));
  }
  {  // within phase 2 the created stamp goes first: modified sees its new value...
    TFile files = Stamping<TFile>();
    files.Created.List = 3;
    files.Modified.List = 5;
    TCurrent item = PhotoItem();
    ChangeStamps(item, files, random);
    EXPECT_EQ(Text(item.ModifiedDT), Text(At("2003-03-03 03:03:03")));
  }
  {  // ...while created sees the modified stamp before it is offset
    TFile files = Stamping<TFile>();
    // Created comes before modified, so it copies 2011-06-11 11:11:11. Had the offset been added
    // first, created would read 2011-06-12 11:11:41 instead.
    files.Created.List = 6;
    files.Modified.List = 15;
    TCurrent item = PhotoItem();
    ChangeStamps(item, files, random);
    EXPECT_EQ(Text(item.CreatedDT), Text(At("2011-06-11 11:11:11")));
    EXPECT_EQ(Text(item.ModifiedDT), Text(At("2011-06-12 11:11:41")));
  }
}

// HasExif gates the photo date both as a source and as a target: without it, copying from or into
// the photo date leaves the old value, milliseconds included.
TEST(ChangeStamps, PhotoDateOnlyWhereThereIsAnExifDate) {
  TFile files = Stamping<TFile>();
  files.Created.List = 8;
  files.Photo.List = 1;
  TCurrent item = PhotoItem();
  item.HasExif = false;
  RandomSource random(1);
  ChangeStamps(item, files, random);
  EXPECT_EQ(Text(item.CreatedDT), Text(PhotoItem().CreatedDT)) << "code 8 needs an EXIF date";
  EXPECT_EQ(Text(item.Photo), Text(PhotoItem().Photo)) << "a photo without EXIF date keeps it";

  // An entered photo day that no photo date could take raises nothing for a file without one.
  files = TFile{};
  files.DateTime = true;
  files.Photo.Date = true;
  files.Photo.DT = At("2021-01-31 00:00:00");
  // Only the day passes, so the entered day 31 would meet February 2021 of the photo date and make
  // 2021-02-31.
  files.MaskMonth = files.MaskYear = false;
  item.Photo = At("2021-02-10 00:00:00");
  EXPECT_NO_THROW(ChangeStamps(item, files, random));
  item.HasExif = true;
  EXPECT_THROW(ChangeStamps(item, files, random), EDateConversion);
}

// The offset is added first and the limit is applied to its result. Stamp 2021-01-01 05:00:00
// becomes 2020-01-01 04:59:59, which the forced lower end lifts to 06:00:00. An end that is not
// forced lets the stamp through.
TEST(ChangeStamps, OffsetsIgnoreTheMaskAndAreHeldByTheLimit) {
  struct Case {
    const char* stamp;
    bool limit, force_lower, force_upper;
    const char* expected;
  } cases[] = {
      // offset: minus one year and one second; limit 2020-01-01 06:00:00 .. 2020-12-31 18:00:00
      {"2021-06-01 12:00:00.900", true, true, true, "2020-06-01 11:59:59"},
      {"2021-01-01 05:00:00", true, false, false, "2020-01-01 04:59:59"},
      {"2021-01-01 05:00:00", false, true, true, "2020-01-01 04:59:59"},
      {"2021-01-01 05:00:00", true, true, false, "2020-01-01 06:00:00"},
      {"2022-06-01 00:00:00", true, true, false, "2021-05-31 23:59:59"},
      {"2022-06-01 00:00:00", true, false, true, "2020-12-31 18:00:00"},
  };
  RandomSource random(1);
  for (const Case& c : cases) {
    TFile files = Stamping<TFile>();
    files.Created.List = 15;
    files.OffsetDay = 0;
    files.OffsetYear = -1;
    files.OffsetSecond = -1;
    files.MaskYear = files.MaskSecond = false;  // no say over an offset
    files.Limit = c.limit;
    files.LimitMinForce = c.force_lower;
    files.LimitMaxForce = c.force_upper;
    // An end of the limit takes its day from the date value and its clock from the time value:
    // 2020-01-01 23:00:00 with 1999-01-01 06:00:00 makes 2020-01-01 06:00:00.
    files.LimitDateMin = At("2020-01-01 23:00:00");
    files.LimitTimeMin = At("1999-01-01 06:00:00");
    files.LimitDateMax = At("2020-12-31 00:00:00");
    files.LimitTimeMax = At("1999-01-01 18:00:00");
    TCurrent item = PhotoItem();
    item.CreatedDT = At(c.stamp);
    ChangeStamps(item, files, random);
    EXPECT_EQ(Text(item.CreatedDT), Text(At(c.expected))) << c.stamp;
  }
  TFile files = Stamping<TFile>();
  files.Created.List = 2;  // not an offset: the limit does not apply
  files.Limit = files.LimitMinForce = files.LimitMaxForce = true;
  files.LimitDateMin = files.LimitTimeMin = At("2020-01-01 00:00:00");
  files.LimitDateMax = files.LimitTimeMax = At("2020-12-31 00:00:00");
  TCurrent item = PhotoItem();
  ChangeStamps(item, files, random);
  EXPECT_EQ(Text(item.CreatedDT), Text(At("2002-02-02 02:02:02")));
}

// Gives three rows the random code 16 and leaves the photo row alone. One value serves as both
// date and time bound, so day and clock join to exactly the text passed in.
template <typename Settings>
void MakeAllRandom(Settings& settings, const char* lower, const char* upper) {
  settings.Created.List = settings.Modified.List = settings.Accessed.List = 16;
  settings.RandomDateMin = settings.RandomTimeMin = At(lower);
  settings.RandomDateMax = settings.RandomTimeMax = At(upper);
}

// In strict order the drawn stamps must come out as created, modified, accessed, inside the
// entered range and on whole seconds.
TEST(ChangeStamps, StrictRandomStampsKeepTheirOrder) {
  const std::int64_t lower = ToMilliseconds(At("2000-01-01 00:00:00"));
  const std::int64_t upper = ToMilliseconds(At("2020-12-31 23:59:59"));
  const std::int64_t modified_before = ToMilliseconds(At("2000-06-01 00:00:00"));
  const std::int64_t accessed_before = ToMilliseconds(PhotoItem().AccessedDT);
  bool created_past_old_modified = false;
  bool modified_past_old_accessed = false;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    RandomSource random(seed);
    TFile files = Stamping<TFile>();
    MakeAllRandom(files, "2000-01-01 00:00:00", "2020-12-31 23:59:59");
    TCurrent item = PhotoItem();
    item.ModifiedDT = FromMilliseconds(modified_before);
    ChangeStamps(item, files, random);
    const std::int64_t created = ToMilliseconds(item.CreatedDT);
    const std::int64_t modified = ToMilliseconds(item.ModifiedDT);
    const std::int64_t accessed = ToMilliseconds(item.AccessedDT);
    ASSERT_LE(lower, created) << seed;
    // Created stays at or below the old accessed stamp, although that one is drawn anew as well.
    // Modified has no such ceiling, as modified_past_old_accessed shows.
    ASSERT_LE(created, accessed_before) << seed;
    ASSERT_LE(created, modified) << seed;
    ASSERT_LE(modified, accessed) << seed;
    ASSERT_LE(accessed, upper) << seed;
    ASSERT_EQ(created % 1000, 0);
    ASSERT_EQ(modified % 1000, 0);
    ASSERT_EQ(accessed % 1000, 0);
    created_past_old_modified |= created > modified_before;
    modified_past_old_accessed |= modified > accessed_before;
  }
  // The later stamps are drawn as well, so an earlier one may pass their old values.
  EXPECT_TRUE(created_past_old_modified);
  EXPECT_TRUE(modified_past_old_accessed);
}

// The modified stamp is not drawn here, so it stays at 2011-06-11 11:11:11.200 and caps the
// created stamp. The entered range runs on to 2030, so without the cap nearly every draw would
// land above it.
TEST(ChangeStamps, StrictRandomCreatedStampEndsAtTheModifiedStamp) {
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    RandomSource random(seed);
    TFile files = Stamping<TFile>();
    files.Created.List = 16;
    files.RandomDateMin = files.RandomTimeMin = At("2011-06-11 00:00:00");
    files.RandomDateMax = files.RandomTimeMax = At("2030-01-01 00:00:00");
    TCurrent item = PhotoItem();
    ChangeStamps(item, files, random);
    ASSERT_GE(ToMilliseconds(item.CreatedDT), ToMilliseconds(At("2011-06-11 00:00:00")));
    ASSERT_LE(ToMilliseconds(item.CreatedDT), ToMilliseconds(PhotoItem().ModifiedDT));
  }
}

TEST(ChangeStamps, RandomRangeOfOneMomentGivesThatMoment) {
  RandomSource random(3);
  TFile files = Stamping<TFile>();
  // The old stamps lie before 2015, so strict order, which uses neighbouring stamps as bounds,
  // would interfere with a range of one moment in that year.
  files.RandomStrict = false;
  files.Created.List = files.Modified.List = files.Accessed.List = 16;
  // The day of the date value, the time of day of the time value.
  files.RandomDateMin = files.RandomDateMax = At("2015-05-05 23:00:00");
  files.RandomTimeMin = files.RandomTimeMax = At("1999-01-01 06:30:00.700");
  TCurrent item = PhotoItem();
  ChangeStamps(item, files, random);
  EXPECT_EQ(Text(item.CreatedDT), "2015-05-05 06:30:00.000");
  EXPECT_EQ(Text(item.ModifiedDT), "2015-05-05 06:30:00.000");
  EXPECT_EQ(Text(item.AccessedDT), "2015-05-05 06:30:00.000");
}

TEST(ChangeStamps, RandomStampsFollowTheMask) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    RandomSource random(seed);
    TFile files = Stamping<TFile>();
    files.RandomStrict = false;
    MakeAllRandom(files, "2000-01-01 00:00:00", "2020-12-31 23:59:59");
    files.MaskYear = false;
    TCurrent item = PhotoItem();
    ChangeStamps(item, files, random);
    ASSERT_EQ(DecodeDateTime(item.CreatedDT).year, 2010) << seed;
    ASSERT_EQ(DecodeDateTime(item.AccessedDT).year, 2012) << seed;
  }
}

// A random photo date takes its bounds from the stamps as they stand after the other rows, here a
// created stamp moved to 2002 and the accessed stamp of 2012.
TEST(ChangeStamps, RandomPhotoDateLiesBetweenTheNewCreatedAndAccessedStamps) {
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    RandomSource random(seed);
    TFile files = Stamping<TFile>();
    files.Created.List = 2;
    files.Photo.List = 16;
    files.MaskDay = false;  // neither the range nor the mask concern the photo date
    // This range lies wholly in 1990, so a photo date drawn from it would fall below the created
    // stamp and fail.
    files.RandomDateMin = files.RandomTimeMin = At("1990-01-01 00:00:00");
    files.RandomDateMax = files.RandomTimeMax = At("1990-01-02 00:00:00");
    TCurrent item = PhotoItem();
    ChangeStamps(item, files, random);
    const std::int64_t photo = ToMilliseconds(item.Photo);
    ASSERT_GE(photo, ToMilliseconds(At("2002-02-02 02:02:02"))) << seed;
    ASSERT_LT(photo, ToMilliseconds(PhotoItem().AccessedDT)) << seed;
    ASSERT_EQ(photo % 1000, 0) << seed;
  }
}

// The newest created date comes from the third file, the newest modified from the second and the
// newest accessed from the first, so results show that the kinds are tracked apart.
TRun RunWithThreeFiles() {
  TRun run;
  run.ONInitialize();
  run.ONAddDT(At("2021-03-02 08:00:00.500"), At("2021-03-01 09:00:00.500"),
              At("2021-03-03 10:00:00.500"));
  run.ONAddDT(At("2021-03-01 08:00:00.500"), At("2021-03-03 09:00:00.500"),
              At("2021-03-02 10:00:00.500"));
  run.ONAddDT(At("2021-03-03 08:00:00.500"), At("2021-03-02 09:00:00.500"),
              At("2021-03-01 10:00:00.500"));
  return run;
}

// Folders have their own codes: 9 to 11 copy an entered date and 12 to 14 a current stamp, in the
// order created, modified, accessed. Code 17 takes the newest and 18 the oldest date of the same
// kind among the run's files, so created under 17 becomes 2021-03-03 08:00:00, without the .500.
TEST(ChangeStamps, FolderStampsByListCode) {
  const char* created = "2010-05-10 10:10:10.100";
  const char* modified = "2011-06-11 11:11:11.200";
  const char* accessed = "2012-07-12 12:12:12.300";
  const StampCases<TFolder> stamps[] = {
      {&TFolder::Created,
       &TCurrent::CreatedDT,
       "created",
       {{0, created},
        {1, created},
        {2, created},
        {5, created},
        {8, created},
        {9, created},
        {10, "2002-02-02 02:02:02"},
        {11, "2003-03-03 03:03:03"},
        {12, created},
        {13, "2011-06-11 11:11:11"},
        {14, "2012-07-12 12:12:12"},
        {15, "2010-05-11 10:10:40"},
        {17, "2021-03-03 08:00:00"},
        {18, "2021-03-01 08:00:00"},
        {19, created}}},
      {&TFolder::Modified,
       &TCurrent::ModifiedDT,
       "modified",
       {{9, "2001-01-01 01:01:01"},
        {10, modified},
        {12, "2010-05-10 10:10:10"},
        {13, modified},
        {17, "2021-03-03 09:00:00"},
        {18, "2021-03-01 09:00:00"},
        {6, modified}}},
      {&TFolder::Accessed,
       &TCurrent::AccessedDT,
       "accessed",
       {{9, "2001-01-01 01:01:01"},
        {11, accessed},
        {14, accessed},
        {13, "2011-06-11 11:11:11"},
        {17, "2021-03-03 10:00:00"},
        {18, "2021-03-01 10:00:00"},
        {7, accessed}}},
  };
  const TRun run = RunWithThreeFiles();
  RandomSource random(1);
  for (const StampCases<TFolder>& stamp : stamps) {
    for (const SourceCase& c : stamp.cases) {
      TFolder folders = Stamping<TFolder>();
      (folders.*stamp.row).List = c.code;
      TCurrent item = FolderItem();
      ChangeStamps(item, folders, run, random);
      EXPECT_EQ(Text(item.*stamp.stamp), Text(At(c.expected))) << stamp.name << " code " << c.code;
    }
  }
}

TEST(ChangeStamps, FoldersAreRedatedOnlyFromFilesTheWalkSaw) {
  TFolder folders = Stamping<TFolder>();
  folders.Modified.List = 17;
  // Were the mask obeyed, day 11 and hour 11 of the old stamp would stay and give 2021-03-11
  // 11:00:00.
  folders.MaskHour = folders.MaskDay = false;  // no say over redating
  RandomSource random(1);
  const TCurrent before = FolderItem();

  TRun empty;
  empty.ONInitialize();
  TCurrent item = FolderItem();
  ChangeStamps(item, folders, empty, random);
  EXPECT_EQ(Text(item.ModifiedDT), Text(before.ModifiedDT)) << "a folder without files";

  const TRun run = RunWithThreeFiles();
  item = FolderItem();
  item.IsDirLink = true;
  ChangeStamps(item, folders, run, random);
  EXPECT_EQ(Text(item.ModifiedDT), Text(before.ModifiedDT)) << "a directory link";

  item = FolderItem();
  ChangeStamps(item, folders, run, random);
  EXPECT_EQ(Text(item.ModifiedDT), "2021-03-03 09:00:00.000");
}

// Checked sets the bit, unchecked clears it and grayed keeps what was read. 0x21 and 0x23 differ
// in the hidden bit 0x02 alone, so the other bits must come through unchanged.
TEST(ApplyAttributeState, SetsClearsOrKeeps) {
  struct Case {
    std::uint32_t bits;
    TCheckBoxState state;
    std::uint32_t expected;
  } cases[] = {
      {0x21, cbChecked, 0x23},   {0x23, cbChecked, 0x23}, {0x23, cbUnchecked, 0x21},
      {0x21, cbUnchecked, 0x21}, {0x23, cbGrayed, 0x23},  {0x21, cbGrayed, 0x21},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyAttributeState(kAttrHidden, c.state, c.bits), c.expected)
        << c.bits << " " << int{c.state};
  }
}

// Archive, system, hidden and read-only follow their boxes on any volume. The last two choices
// count only when the final argument is true: with false, the compressed bit survives its
// unchecked box and the not-indexed bit is not added.
TEST(ChangeAttributes, NtfsBitsChangeOnlyOnNtfs) {
  AttributeChoices choices;
  choices.archive = cbUnchecked;
  choices.system = cbChecked;
  choices.hidden = cbGrayed;
  choices.read_only = cbChecked;
  choices.not_indexed = cbChecked;
  choices.compress = cbUnchecked;
  const std::uint32_t read = kAttrArchive | kAttrHidden | kAttrCompressed;
  EXPECT_EQ(ChangeAttributes(read, choices, false),
            kAttrSystem | kAttrHidden | kAttrReadOnly | kAttrCompressed);
  EXPECT_EQ(ChangeAttributes(read, choices, true),
            kAttrSystem | kAttrHidden | kAttrReadOnly | kAttrNotContentIndexed);
  EXPECT_TRUE(AsksNtfsAttributes(choices));
  // Default choices are all grayed, so they ask for nothing and, as the next line shows, pass even
  // unfamiliar bits through.
  EXPECT_FALSE(AsksNtfsAttributes(AttributeChoices{}));
  EXPECT_EQ(ChangeAttributes(0x12345u, AttributeChoices{}, true), 0x12345u) << "all kept";
}

// Runs name, attributes and stamps together on one file. Name code 38 capitalises the words and
// the extension, so JPG becomes Jpg, while the directory part stays as it was.
TEST(ModifyInfo, FileNameAttributesAndStamps) {
  const testing::TempDir dir;
  const std::u16string folder = platform::PathFromNative(dir.path().string());
  TCurrent item = PhotoItem();
  item.FullName = platform::IncludeTrailingDelimiter(folder) + u"my holiday photo.JPG";
  item.Attributes = kAttrArchive;
  TFile files = Stamping<TFile>();
  files.NameList = 38;
  files.Archive = cbUnchecked;
  files.Hidden = cbChecked;
  files.index = cbChecked;
  files.Modified.List = 5;
  const TFolder folders;
  const TRun run;
  RandomSource random(1);
  item.ModifyInfo(files, folders, run, random);

  EXPECT_EQ(item.FullName, platform::IncludeTrailingDelimiter(folder) + u"My Holiday Photo.Jpg");
  // The not-indexed bit is expected just where the temporary directory is on NTFS, so the test
  // also holds on other file systems.
  const bool ntfs = IsNTFSVolume(platform::DrivePart(item.FullName));
  EXPECT_EQ(item.Attributes, kAttrHidden | (ntfs ? kAttrNotContentIndexed : 0u));
  EXPECT_EQ(Text(item.ModifiedDT), "2010-05-10 10:10:10.000");
  EXPECT_EQ(Text(item.CreatedDT), "2010-05-10 10:10:10.100");
}

// The file settings ask for another name code, the read-only bit and the entered 2002 date. With
// IsFile cleared none of that may show: the item ends with the system bit alone and the run's
// oldest modified date.
TEST(ModifyInfo, FolderTakesTheFolderSettings) {
  const testing::TempDir dir;
  const std::u16string folder = platform::PathFromNative(dir.path().string());
  TCurrent item = FolderItem();
  item.FullName = platform::IncludeTrailingDelimiter(folder) + u"my.pictures 2017";
  TFile files = Stamping<TFile>();
  files.NameList = 32;
  files.readonly = cbChecked;
  files.Modified.List = 2;
  TFolder folders = Stamping<TFolder>();
  folders.NameList = 36;
  folders.System = cbChecked;
  folders.Modified.List = 18;
  const TRun run = RunWithThreeFiles();
  RandomSource random(1);
  item.ModifyInfo(files, folders, run, random);

  EXPECT_EQ(item.FullName, platform::IncludeTrailingDelimiter(folder) + u"My.pictures 2017");
  EXPECT_EQ(item.Attributes, kAttrSystem);
  EXPECT_EQ(Text(item.ModifiedDT), "2021-03-01 09:00:00.000");
}

}  // namespace
}  // namespace stampwise
