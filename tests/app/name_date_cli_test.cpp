// Stamps and photo dates taken from the items' names by the real stampwise-run, read back with
// stat and exiv2, in a zone whose summer time shows a UTC name converted.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "jpeg_tools.h"

namespace stampwise::testing {
namespace {

namespace fs = std::filesystem;

// Gives items a known old stamp or photo date, lets one run take dates from their names, and
// compares the results with fixed numbers. The items start at kBefore, so an unchanged stamp means
// that no date was taken, and a name without a time shows which time of day was kept. The epoch
// values hold only for the zone the fixture sets. Berlin is one hour ahead of UTC in January and
// two in July.
constexpr time_t kBefore = 1546447530;  // 2019-01-02 17:45:30 in Berlin

// Reads whole seconds and does not follow a link. A missing item gives 0 from the zeroed struct,
// which matches none of the expected stamps.
time_t ModifiedOf(const fs::path& path) {
  struct stat status {};
  ::lstat(path.c_str(), &status);
  return status.st_mtim.tv_sec;
}

// UTIME_OMIT leaves the accessed stamp alone, and the nanoseconds become 0. The ASSERT leaves only
// this helper; the calling test goes on.
void SetModified(const fs::path& path, time_t modified) {
  const timespec stamps[2] = {{UTIME_OMIT, UTIME_OMIT}, {modified, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), stamps, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class NameDateCliTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (IsSkipped()) return;
    // Assigned after the base set-up, so this value is the one that stands when the test body
    // calls Run.
    zone_ = "Europe/Berlin";
  }
};

TEST_F(NameDateCliTest, EachItemTakesTheModifiedStampFromItsOwnName) {
  // Names with a date and time, with a date alone, and with none. For a date alone the local time
  // of day is kept, not the UTC one: 17:45:30 is 16:45:30 UTC in January but 15:45:30 UTC in July,
  // hence 1625413530. 20211399 has the shape of a date, but month 13 and day 99 rule it out.
  struct Case {
    const char* name;
    time_t expected;
  } cases[] = {
      {"IMG_20210704_091500.jpg", 1625382900},     // 2021-07-04 09:15:00 in Berlin
      {"PXL_20210704_091500123.jpg", 1625390100},  // 09:15:00 UTC is 11:15:00 there
      {"VID_20210704_091500.mp4", 1625382900},
      {"IMG-20210704-WA0001.jpg", 1625413530},  // the date alone keeps 17:45:30
      {"Screenshot_2021-07-04-09-15-00.png", 1625382900},
      {"2021-07-04 09.15.00.jpg", 1625382900},
      {"signal-2021-07-04-091500.jpg", 1625382900},
      {"2021-07-04 Holiday", 1625413530},  // a folder
      {"IMG_1234.jpg", kBefore},
      {"20211399_120000.jpg", kBefore},
      {"call +4915112345678.txt", kBefore},
  };
  std::vector<std::string> arguments = {"--modified", "filename", "-v"};
  for (const Case& c : cases) {
    const fs::path path = Tree() / c.name;
    // The one name without an extension becomes the folder.
    if (fs::path(c.name).has_extension()) {
      WriteFile(path);
    } else {
      fs::create_directory(path);
    }
    // Comes after the item is made, because creating it sets the stamp to the present.
    SetModified(path, kBefore);
    arguments.push_back("tree/" + std::string(c.name));
  }
  const Outcome outcome = Run(arguments);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const Case& c : cases) {
    EXPECT_EQ(ModifiedOf(Tree() / c.name), c.expected) << c.name;
    const std::string no_date = "tree/" + std::string(c.name) + "  no date in the name";
    // Compares two truths: the notice must appear for the names that keep kBefore and must be
    // absent for the others.
    EXPECT_EQ(outcome.out.find(no_date) != std::string::npos, c.expected == kBefore)
        << c.name << "\n"
        << outcome.out;
  }
}

TEST_F(NameDateCliTest, StoredPatternReadsNamesTheLayoutsDoNotKnow) {
  // The star in the pattern has to take beginnings of different length, "Scan " and "Summer ".
  for (const char* name : {"Scan 04.07.2021.txt", "Summer 05.07.2021.txt"}) {
    WriteFile(Tree() / name);
    SetModified(Tree() / name, kBefore);
  }
  const Outcome outcome =
      Run({"--modified", "filename", "--set", "File Settings\\NameDatePattern=*DD.MM.YYYY.txt",
           "tree/Scan 04.07.2021.txt", "tree/Summer 05.07.2021.txt"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ModifiedOf(Tree() / "Scan 04.07.2021.txt"), 1625413530);
  // The pattern has no time, so 17:45:30 is kept again; one day later is exactly 86400 seconds, as
  // both days lie in summer time.
  EXPECT_EQ(ModifiedOf(Tree() / "Summer 05.07.2021.txt"), 1625413530 + 86400);
}

TEST_F(NameDateCliTest, MalformedPatternIsRefusedBeforeAnyWrite) {
  WriteFile(Tree() / "IMG_20210704_091500.jpg");
  SetModified(Tree() / "IMG_20210704_091500.jpg", kBefore);
  // The bad pattern belongs to folders while the selected item is a file, and still the whole run
  // is refused. The file's name holds a usable date, so a run that went ahead would have moved its
  // stamp to 1625382900.
  const Outcome outcome =
      Run({"--modified", "filename", "--set", "Folder Settings\\NameDatePattern=YYYY-MM-DD mm",
           "tree/IMG_20210704_091500.jpg"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("Folder Settings\\NameDatePattern: 'YYYY-MM-DD mm' is not a valid "
                             "date pattern: mm needs hh"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(ModifiedOf(Tree() / "IMG_20210704_091500.jpg"), kBefore);
}

TEST_F(NameDateCliTest, PhotoRowSetsTheDatesAPhotoHasAndAddsNone) {
  for (const char* tool : {"convert", "exiftool", "exiv2"}) {
    if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  // The second row keeps the photo's own 17:45:30 because its name gives only a day. The last has
  // a dated name but no EXIF date, and must come back empty.
  struct Case {
    const char* name;
    const char* tags;
    const char* expected;
  } cases[] = {
      {"IMG_20210704_091500.jpg", "-DateTimeOriginal=2019:01:02 17:45:30", "2021:07:04 09:15:00"},
      {"IMG-20210704-WA0001.jpg", "-DateTimeOriginal=2019:01:02 17:45:30", "2021:07:04 17:45:30"},
      {"IMG_1234.jpg", "-DateTimeOriginal=2019:01:02 17:45:30", "2019:01:02 17:45:30"},
      {"IMG_20210705_101010.jpg", "", ""},
  };
  std::vector<std::string> arguments = {"--photo-date", "filename"};
  for (const Case& c : cases) {
    MakeJpeg(Tree() / c.name, c.tags);
    arguments.push_back("tree/" + std::string(c.name));
  }
  const Outcome outcome = Run(arguments);
  // A photo without a date to set, or a name without one, is not an error.
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const Case& c : cases) {
    EXPECT_EQ(ExifValue(Tree() / c.name, "Exif.Photo.DateTimeOriginal"), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace stampwise::testing
