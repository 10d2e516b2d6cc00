// stampwise-run over JPEG photos: the EXIF dates it writes are read back with exiv2, an
// independent reader, and the fixtures are made with ImageMagick and exiftool.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli_fixture.h"
#include "jpeg_tools.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using testing::Capture;
using testing::Contents;
using testing::ExifValue;
using testing::Installed;
using testing::MakeJpeg;
using testing::Outcome;
using testing::Quoted;
using testing::WriteFile;

// These are exiv2 names for dates that exiftool writes under its own: CreateDate is read back as
// DateTimeDigitized and ModifyDate as the image's DateTime. A case that sets only CreateDate must
// therefore show up under kDigitized alone.
constexpr const char* kOriginal = "Exif.Photo.DateTimeOriginal";
constexpr const char* kDigitized = "Exif.Photo.DateTimeDigitized";
constexpr const char* kImageDate = "Exif.Image.DateTime";
// exiftool arguments for a photo holding all three dates, with the same value in each, so one
// expected string serves for every tag. The sub-second tag adds a fraction to the original date,
// while the checks compare whole seconds only.
constexpr const char* kAllDates =
    "-DateTimeOriginal=2001:02:03 04:05:06 -CreateDate=2001:02:03 04:05:06 "
    "-ModifyDate=2001:02:03 04:05:06 -SubSecTimeOriginal=123";

// 2010-10-10 10:10:10 and 2009-09-09 09:09:09 UTC.
constexpr long long kEnteredModified = 1286705410;
constexpr long long kEnteredAccessed = 1252487349;

// The entropy-coded image: from the start-of-scan marker to the end of the file.
std::string ImageData(const fs::path& path) {
  // Only the part from the scan marker on is returned, because rewriting the EXIF dates may change
  // the segments before it. Comparing this tail before and after a run shows that the picture
  // itself was not re-encoded.
  const std::string bytes = Contents(path);
  // The first two bytes are the start-of-image marker, which has no length field, so the walk
  // begins at the segment after it.
  std::size_t at = 2;
  while (at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
    if (static_cast<unsigned char>(bytes[at + 1]) == 0xDA) return bytes.substr(at);
    // The length is big-endian and counts its own two bytes but not the two marker bytes, hence
    // the extra 2 in the step. With length bytes 0x00 0x10 at offset 2, length is 16 and the next
    // segment starts at 2 + 2 + 16 = 20.
    const std::size_t length = static_cast<unsigned char>(bytes[at + 2]) * 256u +
                               static_cast<unsigned char>(bytes[at + 3]);
    at += 2 + length;
  }
  // Reached when the bytes stop looking like segments or run out. The failure is recorded without
  // leaving the function, since gtest's fatal macros need a void return type; the caller gets an
  // empty string.
  ADD_FAILURE() << "no start-of-scan marker in " << path;
  return {};
}

long long ModifiedSeconds(const fs::path& path) {
  // The epoch of file_clock is up to the implementation, so the stamp goes through the system
  // clock to become Unix time. The cast drops the fraction: 1330837567.750 gives 1330837567.
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::file_clock::to_sys(fs::last_write_time(path)).time_since_epoch())
      .count();
}

long long AccessedSeconds(const fs::path& path) {
  struct stat status {};
  // A failed stat marks the test as failed but still returns, and the zeroed struct then yields 0.
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return static_cast<long long>(status.st_atim.tv_sec);
}

// Modified and accessed: seconds and nanoseconds.
using Stamps = std::array<long long, 4>;

// The order of the four numbers is shared with SetStamps and with the expected values in the
// cases. Take the stamps before reading the file's contents, since a read can move the accessed
// stamp.
Stamps StampsOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return {status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_atim.tv_sec,
          status.st_atim.tv_nsec};
}

void SetStamps(const fs::path& path, const Stamps& stamps) {
  // utimensat expects the accessed time first and the modified time second, the reverse of Stamps,
  // so the pairs are swapped here.
  const std::array<timespec, 2> times{timespec{stamps[2], stamps[3]},
                                      timespec{stamps[0], stamps[1]}};
  // A fatal failure here leaves only this helper; the calling test goes on.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times.data(), 0), 0) << path;
}

// Milliseconds let a test give a fraction, as 1330837567750 does, and whole seconds convert to
// them implicitly.
void SetModified(const fs::path& path, std::chrono::milliseconds since_epoch) {
  fs::last_write_time(path, std::chrono::file_clock::from_sys(
                                std::chrono::sys_time<std::chrono::milliseconds>(since_epoch)));
}

class PhotoCliTest : public testing::CliTest {
 protected:
  // The base set-up runs first, then the first missing tool skips the test by name. A skip in
  // SetUp keeps the test body from running, so the fixtures are never built with tools that are
  // absent.
  void SetUp() override {
    CliTest::SetUp();
    for (const char* tool : {"convert", "exiftool", "exiv2"}) {
      if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  // --set arguments for the file settings; the created, modified and accessed rows are off
  // unless a pair turns them on again.
  static std::vector<std::string> FileSettings(
      const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::string> arguments;
    const auto add = [&arguments](const std::string& name, const std::string& value) {
      arguments.push_back("--set");
      arguments.push_back("File Settings\\" + name + "=" + value);
    };
    // The rows are switched off before the caller's pairs are added, and the order matters: a
    // later --set for the same name wins. With ModifiedDate=0 here and ModifiedDate=1 among the
    // pairs, the modified row ends up on.
    for (const char* row : {"Created", "Modified", "Accessed"}) {
      add(std::string(row) + "Date", "0");
      add(std::string(row) + "Time", "0");
    }
    add("DateTime", "1");
    for (const auto& [name, value] : values) add(name, value);
    return arguments;
  }

  // Sets the photo row to a typed date and leaves the other three rows off, so a run with these
  // arguments has no reason to change the file's own stamps.
  static std::vector<std::string> EnteredPhotoValue() {
    return FileSettings(
        {{"PhotoDate", "1"}, {"PhotoTime", "1"}, {"PhotoValue", "2011-05-06 07:08:09"}});
  }

  // The item is added after all the options. The vector is taken by value, so the caller's
  // arguments stay as they were.
  Outcome RunOn(std::vector<std::string> arguments, const fs::path& item) {
    arguments.push_back(item.string());
    return Run(arguments);
  }
};

// Each case gives the tags a photo starts with and the three dates expected afterwards, where an
// empty string means the tag must be absent. The cases also vary the file name extension,
// including its letter case.
TEST_F(PhotoCliTest, EnteredPhotoValueReplacesEveryPresentExifDateAndNothingElse) {
  const struct {
    const char* name;
    const char* tags;
    const char* original;
    const char* digitized;
    const char* image_date;
  } cases[] = {
      {"all.jpg", kAllDates, "2011:05:06 07:08:09", "2011:05:06 07:08:09", "2011:05:06 07:08:09"},
      {"upper.JPEG", kAllDates, "2011:05:06 07:08:09", "2011:05:06 07:08:09",
       "2011:05:06 07:08:09"},
      // A missing date is never added.
      {"only original.jpe", "-DateTimeOriginal=2001:02:03 04:05:06", "2011:05:06 07:08:09", "", ""},
      {"only digitized.jpg", "-CreateDate=2001:02:03 04:05:06", "", "2011:05:06 07:08:09", ""},
      // A PNG by its name, whose contents are no PNG: read as none, left as it is.
      {"photo.png", kAllDates, "2001:02:03 04:05:06", "2001:02:03 04:05:06", "2001:02:03 04:05:06"},
  };
  for (const auto& c : cases) {
    const fs::path photo = Tree() / c.name;
    MakeJpeg(photo, c.tags);
    // A fixed, old stamp makes it visible if the photo write leaves its own time behind: with the
    // modified row off, the same second must be found after the run.
    SetModified(photo, std::chrono::seconds(kEnteredModified));
    const std::string image = ImageData(photo);
    const Outcome outcome = RunOn(EnteredPhotoValue(), photo);
    EXPECT_EQ(outcome.status, 0) << c.name << "\n" << outcome.out << outcome.err;
    EXPECT_EQ(ExifValue(photo, kOriginal), c.original) << c.name;
    EXPECT_EQ(ExifValue(photo, kDigitized), c.digitized) << c.name;
    EXPECT_EQ(ExifValue(photo, kImageDate), c.image_date) << c.name;
    EXPECT_EQ(ImageData(photo), image) << c.name;
    EXPECT_EQ(ModifiedSeconds(photo), kEnteredModified) << c.name;
  }
}

// PhotoList=6 picks the file's modified stamp as the source of the photo date. The stamp carries
// 750 ms, and the expected dates end in :07, so the fraction is cut off and not rounded up to :08.
TEST_F(PhotoCliTest, PhotoDateTakenFromTheFilesModifiedStampToTheSecond) {
  const fs::path photo = Tree() / "a.jpg";
  MakeJpeg(photo, kAllDates);
  SetModified(photo, std::chrono::milliseconds(1330837567750));  // 2012-03-04 05:06:07.750
  const Outcome outcome = RunOn(FileSettings({{"PhotoToggle", "1"}, {"PhotoList", "6"}}), photo);
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(ExifValue(photo, kOriginal), "2012:03:04 05:06:07");
  EXPECT_EQ(ExifValue(photo, kDigitized), "2012:03:04 05:06:07");
  EXPECT_EQ(ExifValue(photo, kImageDate), "2012:03:04 05:06:07");
  // The source stamp must survive too, although writing the EXIF dates changes the file.
  EXPECT_EQ(ModifiedSeconds(photo), 1330837567);
}

// The opposite direction: ModifiedList=8 takes the modified stamp from the photo. The EXIF text is
// read as UTC, and kBefore differs from every date in the tags, so a stamp that was taken cannot
// be mistaken for one left alone.
TEST_F(PhotoCliTest, ModifiedStampTakenFromThePhotoDateLeavesThePhotoAsItIs) {
  constexpr long long kBefore = 1500000000;
  const struct {
    const char* name;
    const char* tags;
    long long modified;
  } cases[] = {
      // DateTimeOriginal decides when present; 2001-02-03 04:05:06 UTC.
      {"all.jpg", kAllDates, 981173106},
      {"mixed.jpg", "-DateTimeOriginal=2001:02:03 04:05:06 -CreateDate=2002:02:02 02:02:02",
       981173106},
      // Then DateTimeDigitized: 2015-06-01 10:00:00 UTC.
      {"digitized.jpg", "-CreateDate=2015:06:01 10:00:00 -ModifyDate=2016:01:01 00:00:00",
       1433152800},
      {"image date.jpg", "-ModifyDate=2016:01:01 00:00:00", 1451606400},
      // Without an EXIF date there is nothing to take.
      {"no dates.jpg", "", kBefore},
  };
  for (const auto& c : cases) {
    const fs::path photo = Tree() / c.name;
    MakeJpeg(photo, c.tags);
    SetModified(photo, std::chrono::seconds(kBefore));
    // The whole file is kept for comparison, not just the image data, because here only the stamp
    // may change and the EXIF segments must stay byte for byte the same.
    const std::string bytes = Contents(photo);
    const Outcome outcome =
        RunOn(FileSettings({{"ModifiedToggle", "1"}, {"ModifiedList", "8"}}), photo);
    EXPECT_EQ(outcome.status, 0) << c.name << "\n" << outcome.out << outcome.err;
    EXPECT_EQ(ModifiedSeconds(photo), c.modified) << c.name;
    EXPECT_EQ(Contents(photo), bytes) << c.name;
  }
}

// Writing the photo moves its modified stamp, so the entered stamps hold only if they are in place
// after that write. Each of the three dates entered is different, so a mix-up between rows would
// show.
TEST_F(PhotoCliTest, EnteredStampsHoldAfterThePhotoWrite) {
  const fs::path photo = Tree() / "a.jpg";
  MakeJpeg(photo, kAllDates);
  const std::vector<std::string> arguments =
      FileSettings({{"PhotoDate", "1"},
                    {"PhotoTime", "1"},
                    {"PhotoValue", "2011-05-06 07:08:09"},
                    {"ModifiedDate", "1"},
                    {"ModifiedTime", "1"},
                    {"ModifiedValue", "2010-10-10 10:10:10"},
                    {"AccessedDate", "1"},
                    {"AccessedTime", "1"},
                    {"AccessedValue", "2009-09-09 09:09:09"}});
  const Outcome outcome = RunOn(arguments, photo);
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  // The stamps first: reading the photo back may touch its accessed stamp.
  EXPECT_EQ(ModifiedSeconds(photo), kEnteredModified);
  EXPECT_EQ(AccessedSeconds(photo), kEnteredAccessed);
  EXPECT_EQ(ExifValue(photo, kOriginal), "2011:05:06 07:08:09");
}

// The photo's write moves its stamps, and they are set again: a stamp the run leaves as it was
// comes back exactly as read, to the nanosecond; one a row sets is written to the whole second.
TEST_F(PhotoCliTest, APhotoDateRunKeepsTheStampsItDoesNotChangeToTheNanosecond) {
  // 2012-03-04 05:06:07.978952777 and 2012-03-05 05:06:07.123456789 UTC.
  constexpr Stamps kStamps = {1330837567, 978952777, 1330923967, 123456789};
  // A real PNG with an EXIF date, unlike the JPEG named photo.png in the earlier test. The command
  // uses relative names and therefore has to run inside the tree.
  const std::string png =
      "convert -size 8x8 xc:blue png:- > photo.png && exiftool -q "
      "-overwrite_original '-DateTimeOriginal=2001:02:03 04:05:06' photo.png";
  // The stamps expected are the ones set before the run, apart from the last case, whose modified
  // row writes 2010-10-10 10:10:10 with 0 nanoseconds while the accessed pair stays. The text file
  // has no photo date, so its bytes must not change.
  const struct {
    const char* name;
    std::string make;  // a command in the tree; none: a JPEG with every date
    std::vector<std::string> more;
    Stamps expected;
    bool written;
  } cases[] = {
      {"patched.jpg", "", {}, kStamps, true},
      {"photo.png", png, {}, kStamps, true},
      {"notes.txt", "echo notes > notes.txt", {}, kStamps, false},
      {"restamped.jpg",
       "",
       {"--modified", "2010-10-10 10:10:10"},
       {kEnteredModified, 0, kStamps[2], kStamps[3]},
       true},
  };
  for (const auto& c : cases) {
    const fs::path item = Tree() / c.name;
    if (c.make.empty()) {
      MakeJpeg(item, kAllDates);
    } else {
      ASSERT_EQ(std::system(("cd " + Quoted(Tree().string()) + " && " + c.make).c_str()), 0);
    }
    // The contents are read before the stamps are set, because reading could move the accessed
    // stamp. After the run the order is reversed for the same reason: stamps first, then contents.
    const std::string bytes = Contents(item);
    SetStamps(item, kStamps);
    std::vector<std::string> arguments = {"--photo-date", "2020-01-01 00:00:00"};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    const Outcome outcome = RunOn(arguments, item);
    EXPECT_EQ(outcome.status, 0) << c.name << "\n" << outcome.out << outcome.err;
    EXPECT_EQ(StampsOf(item), c.expected) << c.name;
    EXPECT_EQ(Contents(item) != bytes, c.written) << c.name;
  }
}

TEST_F(PhotoCliTest, TextNamedJpgIsLeftAsItIsAndTheRunGoesOn) {
  const fs::path fake = Tree() / "a fake.jpg";
  const fs::path photo = Tree() / "b real.jpg";
  WriteFile(fake, "not a picture\n");
  MakeJpeg(photo, kAllDates);
  SetModified(fake, std::chrono::seconds(kEnteredModified));
  std::vector<std::string> arguments = EnteredPhotoValue();
  // The relative report folder is found under dir_ afterwards, so the run works from that
  // directory.
  arguments.insert(arguments.begin(), {"--report", "reports"});
  const Outcome outcome = RunOn(arguments, Tree());
  // Without an EXIF date the photo step does nothing: the file is handled, not failed, and
  // its report line has no photo dates.
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_NE(outcome.out.find("\n0 file(s) failed\n"), std::string::npos) << outcome.out;
  EXPECT_EQ(Contents(fake), "not a picture\n");
  EXPECT_EQ(ModifiedSeconds(fake), kEnteredModified);
  EXPECT_EQ(ExifValue(photo, kOriginal), "2011:05:06 07:08:09");
  const std::string files = Contents(dir_ / "reports/SW File Success - Report.txt");
  // The leading line break ties the match to the start of a line, so the name is found in the
  // first column only.
  const std::size_t line = files.find("\r\na fake.jpg\t");
  // This has to be fatal: the next statement adds 2 to the position, which would wrap around to 1
  // if nothing was found.
  ASSERT_NE(line, std::string::npos) << files;
  // Adding 2 skips the line break that begins the match, so the inner search finds the one ending
  // this line. The four characters before it are the last two columns, old and new photo date,
  // each a dash.
  EXPECT_EQ(files.substr(files.find("\r\n", line + 2) - 4, 4), "\t-\t-") << files;
}

TEST_F(PhotoCliTest, SimulationReportsOldAndNewPhotoDatesAndWritesNothing) {
  const fs::path photo = Tree() / "a.jpg";
  MakeJpeg(photo, kAllDates);
  SetModified(photo, std::chrono::seconds(kEnteredModified));
  const std::string bytes = Contents(photo);
  std::vector<std::string> arguments = EnteredPhotoValue();
  arguments.insert(arguments.begin(), {"--simulate", "--report", dir_.path().string()});
  // The report is still written in a simulation, but into dir_ and not beside the photo, whose
  // bytes and modified stamp must both stay as they were.
  const Outcome outcome = RunOn(arguments, photo);
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_EQ(Contents(photo), bytes);
  EXPECT_EQ(ModifiedSeconds(photo), kEnteredModified);
  const std::string files = Contents(dir_ / "SW File Success - Report.txt");
  EXPECT_NE(files.find("\tPhoto - O\tPhoto - N\r\n"), std::string::npos) << files;
  EXPECT_NE(files.find("\r\na.jpg\t" + Tree().string() + "\t"), std::string::npos) << files;
  // The report shows dates to the minute, so 04:05:06 appears as 04:05 and 07:08:09 as 07:08. The
  // closing line break pins the two dates to the last columns, under the headings checked above.
  EXPECT_NE(files.find("\t2001-02-03 04:05\t2011-05-06 07:08\r\n"), std::string::npos) << files;
}

}  // namespace
}  // namespace stampwise
