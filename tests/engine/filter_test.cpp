/*
 * Checks the filters that decide whether a file or a folder is processed. A test builds an item
 * with FileItem or FolderItem, switches on parts of the filter in a TFile or TFolder, and asks
 * FilterInfo, which answers true if the item is to be processed. A part that is switched off lets
 * the item pass, so the tests turn on what they examine and leave the rest at its defaults. Date
 * and size comparisons are chosen by number, and the tables pin down what each number compares.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/current.h"
#include "engine/wildcard.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "stamp_text.h"

namespace stampwise {
namespace {

using testing::At;

// The three stamps are equal here, and the date table overwrites them one by one. The last test
// relies on this date lying before its bound in 2030.
TCurrent FileItem(std::u16string full_name = u"C:\\Data\\a.txt") {
  TCurrent item;
  item.FullName = std::move(full_name);
  item.IsFile = true;
  item.CreatedDT = item.ModifiedDT = item.AccessedDT = At("2020-06-01 12:00:00");
  return item;
}

// Built from FileItem so that a folder differs from a file in nothing but its path and IsFile.
TCurrent FolderItem(std::u16string full_name = u"C:\\Data") {
  TCurrent item = FileItem(std::move(full_name));
  item.IsFile = false;
  return item;
}

// With NameInclude at its default the list names the exceptions, so a match drops the item. The
// star also runs across path delimiters, which is why C:\Temp\*.tmp takes C:\Temp\sub\c.tmp, and
// the case of letters does not count.
TEST(FilterInfo, NameTestIncludesAllExceptTheListedPatterns) {
  TFile files;
  files.Filter.name = true;
  files.Filter.NameList = {u"C:\\Temp\\*.tmp"};
  const TFolder folders;
  struct Case {
    std::u16string path;
    bool processed;
  } cases[] = {
      {u"C:\\Temp\\a.tmp", false},
      {u"C:\\Temp\\B.TMP", false},
      {u"C:\\Temp\\sub\\c.tmp", false},
      {u"C:\\Data\\a.tmp", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileItem(c.path).FilterInfo(files, folders), c.processed) << ToUtf8(c.path);
  }
  files.Filter.NameList = {u"a.tmp"};  // no full path ends up matching it
  EXPECT_TRUE(FileItem(u"C:\\Temp\\a.tmp").FilterInfo(files, folders));
}

// NameInclude = false turns the list around: a match now lets the item through, and one match is
// enough. a.txt misses *.doc but fits *.txt; a.xls fits neither.
TEST(FilterInfo, NameTestExcludesAllExceptTheListedPatterns) {
  TFile files;
  files.Filter.name = true;
  files.Filter.NameInclude = false;
  const TFolder folders;
  EXPECT_FALSE(FileItem().FilterInfo(files, folders)) << "an empty list lets nothing through";
  files.Filter.NameList = {u"*.doc", u"*.txt"};
  EXPECT_TRUE(FileItem(u"C:\\Data\\a.txt").FilterInfo(files, folders));
  EXPECT_FALSE(FileItem(u"C:\\Data\\a.xls").FilterInfo(files, folders));
}

TEST(FilterInfo, EveryPatternIsTriedSoAMalformedOneAlwaysRaises) {
  TFile files;
  files.Filter.name = true;
  // The first pattern already fits every path, yet the unclosed bracket in the second must still
  // raise. Stopping at the first match would let a malformed pattern go unnoticed until some name
  // missed the ones before it.
  files.Filter.NameList = {u"*", u"C:\\[Data"};
  const TFolder folders;
  EXPECT_THROW((void)FileItem().FilterInfo(files, folders), EInvalidPattern);
  files.Filter.name = false;
  EXPECT_TRUE(FileItem().FilterInfo(files, folders)) << "patterns are not read while names are off";
}

// Codes 50 to 52 read the created stamp, 53 to 55 the modified and 56 to 58 the accessed one.
// Within each three, the first asks for a stamp between the bounds, both included, the second for
// one before the lower bound and the third for one after it, the bound itself excluded. For these
// codes the other two stamps of a row would give the opposite answer, so reading the wrong one
// fails the row. Codes outside the range, 49 and 59, let the item pass.
TEST(FilterInfo, DateTestByCode) {
  struct Case {
    std::uint32_t code;
    const char* created;
    const char* modified;
    const char* accessed;
    bool processed;
  } cases[] = {
      // lower 2020-01-01 00:00:00, upper 2020-06-30 12:00:00
      {50, "2020-01-01 00:00:00", "2000-01-01 00:00:00", "2000-01-01 00:00:00", true},
      {50, "2020-06-30 12:00:00", "2000-01-01 00:00:00", "2000-01-01 00:00:00", true},
      {50, "2020-06-30 12:00:00.001", "2020-03-01 00:00:00", "2020-03-01 00:00:00", false},
      {50, "2019-12-31 23:59:59.999", "2020-03-01 00:00:00", "2020-03-01 00:00:00", false},
      {51, "2019-12-31 23:59:59", "2030-01-01 00:00:00", "2030-01-01 00:00:00", true},
      {51, "2020-01-01 00:00:00", "2000-01-01 00:00:00", "2000-01-01 00:00:00", false},
      {52, "2021-03-01 00:00:00", "2000-01-01 00:00:00", "2000-01-01 00:00:00",
       true},  // upper plays no part
      {52, "2020-01-01 00:00:00", "2030-01-01 00:00:00", "2030-01-01 00:00:00", false},
      {52, "2020-01-01 00:00:00.001", "2000-01-01 00:00:00", "2000-01-01 00:00:00", true},
      {53, "2000-01-01 00:00:00", "2020-03-01 00:00:00", "2000-01-01 00:00:00", true},
      {53, "2020-03-01 00:00:00", "2000-01-01 00:00:00", "2020-03-01 00:00:00", false},
      {54, "2030-01-01 00:00:00", "2019-12-31 23:59:59", "2030-01-01 00:00:00", true},
      {54, "2000-01-01 00:00:00", "2020-01-01 00:00:00", "2000-01-01 00:00:00", false},
      {55, "2000-01-01 00:00:00", "2020-07-01 00:00:00", "2000-01-01 00:00:00", true},
      {55, "2030-01-01 00:00:00", "2019-07-01 00:00:00", "2030-01-01 00:00:00", false},
      {56, "2000-01-01 00:00:00", "2000-01-01 00:00:00", "2020-03-01 00:00:00", true},
      {56, "2020-03-01 00:00:00", "2020-03-01 00:00:00", "2021-03-01 00:00:00", false},
      {57, "2030-01-01 00:00:00", "2030-01-01 00:00:00", "2019-01-01 00:00:00", true},
      {57, "2000-01-01 00:00:00", "2000-01-01 00:00:00", "2021-01-01 00:00:00", false},
      {58, "2000-01-01 00:00:00", "2000-01-01 00:00:00", "2021-01-01 00:00:00", true},
      {58, "2030-01-01 00:00:00", "2030-01-01 00:00:00", "2019-01-01 00:00:00", false},
      {49, "2000-01-01 00:00:00", "2000-01-01 00:00:00", "2000-01-01 00:00:00", true},
      {59, "2000-01-01 00:00:00", "2000-01-01 00:00:00", "2000-01-01 00:00:00", true},
  };
  // The table runs once for files and once for folders, as the date settings of both must act
  // alike.
  for (bool is_file : {true, false}) {
    TFile files;
    TFolder folders;
    // The auto& parameter lets one function fill both the file filter and the folder filter.
    auto set_bounds = [](auto& filter, std::uint32_t code) {
      filter.DT = true;
      filter.DTList = code;
      // Each bound takes the day of its date value and the time of day of its time value.
      filter.DTDateMin = At("2020-01-01 17:45:00");
      // The half of each value that must not count is set to something that would show. Were the
      // 17:45 of the lower date counted, the bound would rise and the first row, at exactly
      // 00:00:00, would no longer pass.
      filter.DTTimeMin = At("1999-09-09 00:00:00");
      filter.DTDateMax = At("2020-06-30 00:00:00");
      filter.DTTimeMax = At("2011-11-11 12:00:00");
    };
    for (const Case& c : cases) {
      set_bounds(files.Filter, c.code);
      set_bounds(folders.Filter, c.code);
      TCurrent item = is_file ? FileItem() : FolderItem();
      item.CreatedDT = At(c.created);
      item.ModifiedDT = At(c.modified);
      item.AccessedDT = At(c.accessed);
      EXPECT_EQ(item.FilterInfo(files, folders), c.processed)
          << "code " << c.code << (is_file ? " file " : " folder ") << c.created << " / "
          << c.modified << " / " << c.accessed;
    }
  }
}

// Code 70 asks for a size from min to max, both included, 71 for less than min and 72 for more
// than min. Units 80, 81 and 82 multiply the bounds by 1, 1024 and 1048576, so 1 to 2 in unit 81
// takes 1024 to 2048 bytes and refuses 2049. The product needs 64 bits: 5000 in unit 82 is
// 5242880000, which 32 bits would cut to 947912704, and the size 0xFFFFFFFF would then fall
// outside.
TEST(FilterInfo, SizeTestByCodeAndUnit) {
  struct Case {
    std::uint32_t code;
    std::uint32_t unit;
    std::uint32_t min, max;
    std::uint64_t size;
    bool processed;
  } cases[] = {
      {70, 81, 1, 2, 1023, false},
      {70, 81, 1, 2, 1024, true},
      {70, 81, 1, 2, 2048, true},
      {70, 81, 1, 2, 2049, false},
      {70, 80, 10, 10, 10, true},
      {70, 82, 1, 1, 1048576, true},
      {70, 82, 1, 1, 1048577, false},
      {71, 80, 0, 0, 0, false},    // nothing is smaller than 0 bytes
      {71, 80, 100, 5, 99, true},  // smaller compares with the lower bound only
      {71, 80, 100, 5, 100, false},
      {72, 80, 100, 5, 101, true},
      {72, 80, 100, 5000, 100, false},
      {72, 81, 1, 0, 1025, true},
      // Bounds of 4 GiB and more keep their size instead of wrapping around.
      {70, 82, 0, 5000, 0xFFFFFFFFu, true},
      {71, 82, 4096, 0, 0xFFFFFFFFu, true},
      {72, 81, 4194304, 0, 0xFFFFFFFFu, false},
      // Files of 4 GiB and more are judged by their whole size.
      {72, 82, 5000, 0, 0x180000000u, true},
      {71, 82, 4096, 0, 0x100000000u, false},
      {70, 82, 4096, 6144, 0x140000000u, true},
      {73, 80, 100, 200, 5, true},  // codes outside the lists pass
      {70, 83, 100, 200, 5, true},
  };
  const TFolder folders;
  for (const Case& c : cases) {
    TFile files;
    files.Filter.Size = true;
    files.Filter.SizeList = c.code;
    files.Filter.UnitList = c.unit;
    files.Filter.SizeMin = c.min;
    files.Filter.SizeMax = c.max;
    TCurrent item = FileItem();
    // The size needs 64 bits too: 0x100000000 cut to 32 bits would be 0 and count as smaller than
    // 4096 MiB.
    item.Size = c.size;
    EXPECT_EQ(item.FilterInfo(files, folders), c.processed)
        << "code " << c.code << " unit " << c.unit << " " << c.min << ".." << c.max << " size "
        << c.size;
  }
}

TEST(FilterInfo, AttributeTestRequiresEachChosenState) {
  using platform::kAttrArchive, platform::kAttrCompressed, platform::kAttrHidden,
      platform::kAttrNotContentIndexed, platform::kAttrReadOnly, platform::kAttrSystem;
  struct Case {
    // A pointer to member lets one loop set each of the six check boxes in turn, paired with the
    // attribute bit it stands for.
    TCheckBoxState TFileFilter::*field;
    std::uint32_t bit;
  } fields[] = {
      {&TFileFilter::readonly, kAttrReadOnly},   {&TFileFilter::Archive, kAttrArchive},
      {&TFileFilter::Hidden, kAttrHidden},       {&TFileFilter::System, kAttrSystem},
      {&TFileFilter::Compress, kAttrCompressed}, {&TFileFilter::index, kAttrNotContentIndexed},
  };
  const TFolder folders;
  for (const Case& c : fields) {
    for (TCheckBoxState state : {cbUnchecked, cbChecked, cbGrayed}) {
      for (bool bit_set : {false, true}) {
        TFile files;
        files.Filter.Attribute = true;
        files.Filter.*c.field = state;
        TCurrent item = FileItem();
        // Either the tested bit alone is set or every bit but that one, so looking at a wrong bit
        // gives the wrong answer. It also means that the five boxes left at their default must
        // accept their bits both set and clear.
        item.Attributes = bit_set ? c.bit : 0xFFFFFFFFu & ~c.bit;
        // A grayed box accepts both. Otherwise the two comparisons have to agree: checked with the
        // bit set, or unchecked with it clear, which is false == false.
        const bool expected = state == cbGrayed || (state == cbChecked) == bit_set;
        EXPECT_EQ(item.FilterInfo(files, folders), expected)
            << "bit " << c.bit << " state " << int{state} << " set " << bit_set;
      }
    }
  }
}

// The chosen states must all hold at once: read-only together with hidden fails on the second
// although the first is met. The archive bit has no state chosen and changes nothing.
TEST(FilterInfo, ReadOnlyButNotHidden) {
  TFile files;
  files.Filter.Attribute = true;
  files.Filter.readonly = cbChecked;
  files.Filter.Hidden = cbUnchecked;
  const TFolder folders;
  const struct {
    std::uint32_t attributes;
    bool processed;
  } cases[] = {
      {platform::kAttrReadOnly, true},
      {platform::kAttrReadOnly | platform::kAttrArchive, true},
      {platform::kAttrReadOnly | platform::kAttrHidden, false},
      {0, false},
  };
  for (const auto& c : cases) {
    TCurrent item = FileItem();
    item.Attributes = c.attributes;
    EXPECT_EQ(item.FilterInfo(files, folders), c.processed) << c.attributes;
  }
  files.Filter.Attribute = false;
  EXPECT_TRUE(FileItem().FilterInfo(files, folders)) << "the states are not read while off";
}

TEST(FilterInfo, EachKindOfItemIsJudgedByItsOwnFilter) {
  TFile files;
  files.Filter.name = true;
  files.Filter.NameInclude = false;  // lets no file through
  files.Filter.Size = true;
  files.Filter.SizeList = 71;  // nor this
  TFolder folders;
  EXPECT_FALSE(FileItem().FilterInfo(files, folders));
  // The file filter above would stop any file, but a folder is not judged by it.
  EXPECT_TRUE(FolderItem().FilterInfo(files, folders));

  folders.Filter.Attribute = true;
  folders.Filter.Hidden = cbChecked;
  // A fresh TFile takes the blocking settings away, so from here on only the folder filter can
  // refuse anything.
  files = TFile{};
  EXPECT_TRUE(FileItem().FilterInfo(files, folders));
  EXPECT_FALSE(FolderItem().FilterInfo(files, folders));

  folders.Filter = TFolderFilter{};
  folders.Filter.name = true;
  // Without a wildcard the pattern drops just this one folder. C:\Data\Sub is compared by its own
  // full path and passes.
  folders.Filter.NameList = {u"C:\\Data"};
  EXPECT_FALSE(FolderItem(u"C:\\Data").FilterInfo(files, folders));
  EXPECT_TRUE(FolderItem(u"C:\\Data\\Sub").FilterInfo(files, folders));
}

TEST(FilterInfo, TheNameTestDecidesBeforeTheOthers) {
  TFile files;
  files.Filter.name = true;
  // The item is a.txt, so it is refused by name while the date bounds are still at their defaults.
  files.Filter.NameList = {u"*.txt"};
  files.Filter.DT = true;
  files.Filter.DTList = 51;
  const TFolder folders;
  EXPECT_FALSE(FileItem().FilterInfo(files, folders));
  files.Filter.NameList = {u"*.doc"};
  // Once the name passes, the date decides: code 51 wants a created stamp before the lower bound,
  // and 2020-06-01 is before 2030-01-01. One value serves both fields, as the first gives the day
  // and the second the time of day.
  files.Filter.DTDateMin = files.Filter.DTTimeMin = At("2030-01-01 00:00:00");
  EXPECT_TRUE(FileItem().FilterInfo(files, folders));
}

}  // namespace
}  // namespace stampwise
