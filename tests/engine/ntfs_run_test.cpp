// Runs over trees on a real NTFS volume (ntfs-3g through FUSE). What a run stored is read back
// from the volume's own extended attributes, not only through the backend that wrote it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/process.h"
#include "engine/run_fixture.h"
#include "engine/stamp_text.h"
#include "model/constants.h"
#include "platform/text.h"
#include "support/ntfs_volume.h"

namespace stampwise {
namespace {

namespace fs = std::filesystem;
using testing::At;
using testing::NtfsVolume;
using testing::U16;

constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kHidden = 0x2;
constexpr std::uint32_t kSystem = 0x4;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kCompressed = 0x800;
constexpr std::uint32_t kNotIndexed = 0x2000;
// The five attributes the tests switch together, 0x2027 in all. Compression stays out of the mask
// because it is tested apart.
constexpr std::uint32_t kFiveBits = kReadOnly | kHidden | kSystem | kArchive | kNotIndexed;

// An item without NTFS attributes throws, so a test ends there instead of comparing against a
// made-up zero.
std::uint32_t StoredAttrib(const fs::path& path) {
  const auto value = testing::StoredNtfsAttributes(path);
  if (!value) throw std::runtime_error("no NTFS attributes on " + path.string());
  return *value;
}

// Replaces the whole attribute word: a caller that wants to keep what is there, such as a folder's
// own bits, must OR in StoredAttrib first. The value is stored big-endian, so kArchive alone goes
// out as the bytes 00 00 00 20.
void StoreAttrib(const fs::path& path, std::uint32_t bits) {
  const std::array<unsigned char, 4> bytes{
      static_cast<unsigned char>(bits >> 24), static_cast<unsigned char>(bits >> 16),
      static_cast<unsigned char>(bits >> 8), static_cast<unsigned char>(bits)};
  if (::setxattr(path.c_str(), "system.ntfs_attrib_be", bytes.data(), bytes.size(), 0) != 0) {
    throw std::runtime_error("cannot set NTFS attributes on " + path.string());
  }
}

std::optional<std::uint64_t> StoredCrtime(const fs::path& path) {
  return testing::StoredNtfsCreatedTime(path);
}

// Stamps of a fixture, stored past the engine: the created time as the volume's own file time.
void StoreStamps(const fs::path& path, std::uint64_t created, std::int64_t modified_unix) {
  std::array<unsigned char, 8> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The most significant byte goes first: i = 0 shifts by 56 and i = 7 by 0.
    bytes[i] = static_cast<unsigned char>(created >> (56 - 8 * i));
  }
  const std::array<timespec, 2> times{timespec{modified_unix, 0}, timespec{modified_unix, 0}};
  // utimensat stamps a link itself while setxattr follows it, so the path must name a plain file
  // or folder for both stamps to land on one item.
  if (::utimensat(AT_FDCWD, path.c_str(), times.data(), AT_SYMLINK_NOFOLLOW) != 0 ||
      ::setxattr(path.c_str(), "system.ntfs_crtime_be", bytes.data(), bytes.size(), 0) != 0) {
    throw std::runtime_error("cannot stamp " + path.string());
  }
}

// Everything a run may change about one item, to see that a simulation changed none of it.
struct StoredState {
  std::uint32_t attrib;
  std::optional<std::uint64_t> crtime;
  timespec modified;
  timespec accessed;
  // The listing of the parent folder rather than the item's own name, so that a rename shows, and
  // a stray entry beside the item too.
  std::vector<std::string> names;

  // lstat keeps the times those of the entry itself when it is a link. The returned values match
  // the fields by position, so the two orders must stay the same.
  static StoredState Of(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) throw std::runtime_error("missing " + path.string());
    return {StoredAttrib(path), StoredCrtime(path), info.st_mtim, info.st_atim,
            testing::Names(path.parent_path())};
  }
  // Times are compared down to the nanosecond, so a stamp that merely lost its fraction of a
  // second counts as a change.
  bool operator==(const StoredState& other) const {
    return attrib == other.attrib && crtime == other.crtime &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           accessed.tv_sec == other.accessed.tv_sec && accessed.tv_nsec == other.accessed.tv_nsec &&
           names == other.names;
  }
};

// Each processed item as read, relative to the test folder, "!" marking a failure.
class Recorder : public ProcessObserver {
 public:
  // Holds a reference to the log, not a copy: the entry is read at the moment the run reports it.
  Recorder(const TLog& log, std::u16string root) : log_(log), root_(std::move(root)) {}
  void Log_Messages(std::uint32_t P_State) override {
    if (P_State != 1) return;
    // Cuts the test folder and the separator after it: /mnt/T/root/a.txt under /mnt/T becomes
    // root/a.txt. The item must lie below root_, since substr throws for a start past the end of
    // the name.
    std::string name = ToUtf8(log_.FullName.substr(root_.size() + 1));
    if (!log_.Success) name += "!";
    items.push_back(name);
  }
  void HandlePendingEvents() override {}

  // The recorder is built with the fixture, before the test folder has a name, so SetUp hands in
  // the real root later.
  void set_root(std::u16string root) { root_ = std::move(root); }
  std::vector<std::string> items;

 private:
  const TLog& log_;
  std::u16string root_;
};

// One volume for the whole suite; each test works in a folder of its own name on it.
class NtfsRun : public ::testing::Test {
 protected:
  // Leaves the outcome in the statics for SetUp to judge: volume_ filled, mount_error_ set, or
  // both empty when the volume is not available.
  static void SetUpTestSuite() {
    if (!NtfsVolume::Available(why_)) return;
    try {
      volume_.emplace(driver_);
    } catch (const std::exception& error) {
      // The message is kept instead of thrown on, so that each test reports it as its own failure.
      mount_error_ = error.what();
    }
  }
  static void TearDownTestSuite() {
    volume_.reset();
    // The statics are shared with the derived suite, so an old error left here would fail a suite
    // whose own mount worked.
    mount_error_.clear();
  }

  void SetUp() override {
    // Checked before volume_, because a failed mount leaves that empty too and would otherwise
    // pass as a mere skip.
    if (!mount_error_.empty()) FAIL() << mount_error_;
    if (!volume_) GTEST_SKIP() << why_;
    dir_ = *volume_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directory(dir_);
    recorder_.set_root(U16(dir_));
    // Pins the start time, so that values derived from it do not vary with the clock.
    SetStartTime(At("2025-12-09 12:00:00"));
    folders_.SubDir = true;
  }

  fs::path Make(const std::string& relative, bool folder = false) {
    fs::path path = dir_ / relative;
    if (folder) {
      fs::create_directories(path);
    } else {
      fs::create_directories(path.parent_path());
      // The contents are the relative path, which lets a test tell later which file a name leads
      // to.
      testing::WriteFile(path, relative);
    }
    return path;
  }

  // Settings, counters and the log are members and outlive the call, so a second Run in one test
  // keeps the choices of the first. The recorded items are cleared here, while the counters are
  // expected to start over in Execute: five runs over two files still give FISuccess 2 each time.
  void Run(const std::vector<fs::path>& selection, bool is_ntfs = true) {
    TStringList items;
    for (const fs::path& path : selection) items.push_back(U16(path));
    recorder_.items.clear();
    TProcess process({items, files_, folders_, current_, run_, log_, is_ntfs, random_, recorder_});
    process.Execute();
  }

  // A new TCurrent is used instead of current_, so that nothing left from the run can stand in for
  // what the volume holds. A failed read is reported, but the test goes on.
  TCurrent Fresh(const fs::path& path) {
    TCurrent item;
    EXPECT_TRUE(item.ReadInfo(U16(path))) << path;
    return item;
  }

  // Used when SetUpTestSuite mounts the volume, so a derived suite has to set it before calling
  // that.
  static inline NtfsVolume::Driver driver_ = NtfsVolume::Driver::kCaseSensitive;
  static inline std::string why_;
  static inline std::string mount_error_;  // the tools are here, yet the volume failed
  static inline std::optional<NtfsVolume> volume_;

  testing::ScopedTimeZone zone_{"UTC"};
  fs::path dir_;
  TFile files_;
  TFolder folders_;
  TCurrent current_;
  TRun run_;
  TLog log_;
  RandomSource random_{1};
  Recorder recorder_{log_, u""};
};

// The cases build on one another, as each run starts from the bits the previous one left. In the
// fourth only system is set, while read-only and not-indexed come over from the third, so 0x2001
// becomes 0x2005. Reordering the rows would change what the grayed boxes leave behind.
TEST_F(NtfsRun, AttributesAreSetAndClearedOnFilesAndFolders) {
  Make("root/a.txt");
  Make("root/sub/b.txt");
  const std::vector<fs::path> items{dir_ / "root/a.txt", dir_ / "root/sub/b.txt", dir_ / "root/sub",
                                    dir_ / "root"};
  const TCheckBoxState set = cbChecked;
  const TCheckBoxState clear = cbUnchecked;
  const TCheckBoxState leave = cbGrayed;
  const struct {
    TCheckBoxState readonly, hidden, system, archive, index;
    std::uint32_t expected;
  } cases[] = {
      {set, set, set, set, set, kFiveBits},
      {clear, set, clear, set, clear, kHidden | kArchive},
      {set, clear, leave, clear, set, kReadOnly | kNotIndexed},  // system stays clear
      {leave, leave, set, leave, leave, kReadOnly | kSystem | kNotIndexed},
      {clear, clear, clear, clear, clear, 0},
  };
  for (const auto& c : cases) {
    for (auto* record : {&files_.readonly, &folders_.readonly}) *record = c.readonly;
    for (auto* record : {&files_.Hidden, &folders_.Hidden}) *record = c.hidden;
    for (auto* record : {&files_.System, &folders_.System}) *record = c.system;
    for (auto* record : {&files_.Archive, &folders_.Archive}) *record = c.archive;
    // Checked sets the not-indexed bit 0x2000 and unchecked clears it, so a checked index means
    // that the item is not indexed.
    for (auto* record : {&files_.index, &folders_.index}) *record = c.index;
    Run({dir_ / "root"});
    SCOPED_TRACE(::testing::Message() << "expected bits 0x" << std::hex << c.expected);
    // Sub-folders come before the files beside them, and a folder comes after all it holds.
    EXPECT_EQ(recorder_.items,
              (std::vector<std::string>{"root/sub/b.txt", "root/sub", "root/a.txt", "root"}));
    EXPECT_EQ(run_.FISuccess, 2u);
    EXPECT_EQ(run_.FOSuccess, 2u);
    for (const fs::path& path : items) {
      EXPECT_EQ(StoredAttrib(path) & kFiveBits, c.expected) << path;
      // Both views are checked: the raw attribute shows what was stored, and the engine's own
      // reading shows that it decodes the same bits.
      const TCurrent item = Fresh(path);
      EXPECT_EQ(item.Attributes & kFiveBits, c.expected) << path;
      EXPECT_EQ(item.readonly, (c.expected & kReadOnly) != 0) << path;
      EXPECT_EQ(item.index, (c.expected & kNotIndexed) != 0) << path;
      EXPECT_FALSE(item.Compress) << path;
    }
    // The folder bit 0x10 lies outside kFiveBits, so the checks above would not notice a write
    // that dropped it.
    EXPECT_EQ(StoredAttrib(dir_ / "root/sub") & 0x10u, 0x10u) << "folders stay folders";
  }
}

// ntfs-3g sets the archive bit when the contents are written: the bits go back as computed, the
// archive bit left clear as read, or cleared as asked.
TEST_F(NtfsRun, APhotoDateWriteLeavesTheAttributesAsComputed) {
  const fs::path left = Make("root/left.jpg");
  const fs::path cleared = Make("root/cleared.jpg");
  for (const fs::path& path : {left, cleared}) {
    testing::WriteFile(path, testing::JpegWithDateTime("2015:06:01 10:00:00"));
  }
  // Stored after the contents, because writing them sets the archive bit and would undo this
  // starting state. The first file starts at 0x02, the second at 0x22.
  StoreAttrib(left, kHidden);
  StoreAttrib(cleared, kHidden | kArchive);
  files_.DateTime = true;
  files_.Photo.Date = files_.Photo.Time = true;
  files_.Photo.DT = At("2020-02-02 02:02:02");
  // The archive choice is still untouched in this run, so the bit must come back clear, as it was
  // read. The second file starts with it set and asks for it to be cleared.
  Run({left});
  EXPECT_EQ(run_.FISuccess, 1u);
  files_.Archive = cbUnchecked;
  Run({cleared});
  EXPECT_EQ(run_.FISuccess, 1u);
  for (const fs::path& path : {left, cleared}) {
    SCOPED_TRACE(path.string());
    // Shows that the photo date was really written; without that write the attributes would have
    // had nothing to disturb them.
    EXPECT_EQ(testing::Text(Fresh(path).Photo), "2020-02-02 02:02:02.000");
    EXPECT_EQ(StoredAttrib(path) & kFiveBits, kHidden);
  }
}

TEST_F(NtfsRun, FolderCompressionIsSetAndClearedAndNewFilesInheritIt) {
  const fs::path zip = Make("zip", true);
  Make("zip/before.txt");
  folders_.SubDir = false;
  folders_.Compress = cbChecked;
  Run({zip});
  // The folder alone is reported: no file choice is set, so before.txt is not processed.
  EXPECT_EQ(recorder_.items, std::vector<std::string>{"zip"});
  EXPECT_EQ(run_.FOSuccess, 1u);
  EXPECT_NE(StoredAttrib(zip) & kCompressed, 0u);
  EXPECT_TRUE(Fresh(zip).Compress);
  // The folder's own state changes; what it already holds stays as it was.
  EXPECT_EQ(StoredAttrib(zip / "before.txt") & kCompressed, 0u);
  // Created after the folder was compressed, so it takes the bit from its folder, unlike
  // before.txt.
  testing::WriteFile(zip / "after.txt", "new contents");
  EXPECT_NE(StoredAttrib(zip / "after.txt") & kCompressed, 0u);

  folders_.Compress = cbUnchecked;
  // The hidden choice rides along, so that one run has to clear 0x800 and set 0x2 on the same
  // folder.
  folders_.Hidden = cbChecked;
  Run({zip});
  EXPECT_EQ(run_.FOSuccess, 1u);
  EXPECT_EQ(StoredAttrib(zip) & (kCompressed | kHidden), kHidden);
  EXPECT_FALSE(Fresh(zip).Compress);
}

// The volume changes the compression only of files it creates, so the call fails here either
// way; the item still counts as modified and its other attributes and stamps are written.
TEST_F(NtfsRun, RefusedFileCompressionDoesNotFailTheItem) {
  const fs::path zip = Make("zip", true);
  // Marks the folder without going through the engine; the other bits are read first and kept.
  StoreAttrib(zip, StoredAttrib(zip) | kCompressed);
  const struct {
    const char* name;
    TCheckBoxState requested;
    std::uint32_t compressed;  // as it stays
  } cases[] = {
      {"plain.txt", cbChecked, 0},
      {"zip/in.txt", cbUnchecked, kCompressed},
  };
  files_.Hidden = cbChecked;
  files_.index = cbChecked;
  files_.DateTime = true;
  files_.Modified.DT = At("2018-01-10 07:00:00");
  files_.Created.Date = files_.Created.Time = files_.Accessed.Date = files_.Accessed.Time = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made only after zip was marked: zip/in.txt is created compressed, while plain.txt lies in
    // the uncompressed test folder.
    const fs::path file = Make(c.name);
    files_.Compress = c.requested;
    const auto created = StoredCrtime(file);
    Run({file});
    EXPECT_EQ(recorder_.items, std::vector<std::string>{c.name});
    EXPECT_EQ(run_.FISuccess, 1u);
    EXPECT_EQ(run_.FIFailed, 0u);
    // The compression expected is the one the file had, not the one requested: 0x2002 for
    // plain.txt and 0x2802 for zip/in.txt.
    EXPECT_EQ(StoredAttrib(file) & (kCompressed | kHidden | kNotIndexed),
              c.compressed | kHidden | kNotIndexed);
    const TCurrent item = Fresh(file);
    EXPECT_EQ(item.Compress, c.compressed != 0);
    EXPECT_EQ(testing::Text(item.ModifiedDT), "2018-01-10 07:00:00.000");
    // The created row was not asked for: the stamp keeps its second, as every written one does.
    ASSERT_TRUE(created.has_value());
    // File times count steps of 100 nanoseconds, 10,000,000 to the second, so a value ending in
    // 12345678 is stored ending in 10000000.
    EXPECT_EQ(StoredCrtime(file), *created - *created % 10'000'000);
  }
}

TEST_F(NtfsRun, EnteredStampsAreStoredToTheWholeSecond) {
  // Takes over from the fixture's UTC until the test ends. The zone is one hour ahead in winter
  // and two in summer, so a wrong offset shows as a shift of whole hours.
  const testing::ScopedTimeZone central_europe("CET-1CEST,M3.5.0,M10.5.0/3");
  Make("root/a.txt");
  StoreAttrib(Make("root/locked.txt"), kReadOnly | kArchive);
  const fs::path sealed = Make("root/sealed", true);
  StoreAttrib(sealed, StoredAttrib(sealed) | kReadOnly);
  const fs::path root = dir_ / "root";
  // Summer, winter, and the first hour after the spring change.
  const TDateTime created = At("2019-07-15 14:30:45.750");
  const TDateTime modified = At("2018-01-10 08:00:00.999");
  const TDateTime accessed = At("2020-03-29 03:30:00.001");
  // 12:30:45 UTC, two hours behind the entered 14:30:45 because summer time applies; the .750 is
  // dropped.
  const std::int64_t created_utc = 1563193845;
  // 07:00:00 UTC, with one hour of winter offset. The .999 is cut, not rounded up to the next
  // second.
  const std::int64_t modified_utc = 1515567600;
  // 01:30:00 UTC. The clocks go from 02:00 to 03:00 at 01:00 UTC that day, so 03:30 is already
  // summer time.
  const std::int64_t accessed_utc = 1585445400;
  files_.DateTime = folders_.DateTime = true;
  files_.Created.DT = folders_.Created.DT = created;
  files_.Modified.DT = folders_.Modified.DT = modified;
  files_.Accessed.DT = folders_.Accessed.DT = accessed;
  // The renames inside the folder come before the folder's own stamps.
  files_.NameList = 32;
  Run({root});
  EXPECT_EQ(run_.FISuccess, 2u);
  EXPECT_EQ(run_.FOSuccess, 2u);
  const fs::path locked = root / "LOCKED.TXT";
  // The two folders keep their names, since the name code is set for files alone.
  for (const fs::path& path : {root / "A.TXT", locked, sealed, root}) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(StoredCrtime(path), testing::FileTimeOfUnix(created_utc));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, modified_utc);
    EXPECT_EQ(info.st_mtim.tv_nsec, 0);
    EXPECT_EQ(info.st_atim.tv_sec, accessed_utc);
    EXPECT_EQ(info.st_atim.tv_nsec, 0);
    const TCurrent item = Fresh(path);
    EXPECT_EQ(testing::Text(item.CreatedDT), "2019-07-15 14:30:45.000");
    EXPECT_EQ(testing::Text(item.ModifiedDT), "2018-01-10 08:00:00.000");
    EXPECT_EQ(testing::Text(item.AccessedDT), "2020-03-29 03:30:00.000");
  }
  // Made writable for its stamps, read-only again afterwards.
  EXPECT_EQ(StoredAttrib(locked) & kReadOnly, kReadOnly);
  EXPECT_EQ(StoredAttrib(sealed) & kReadOnly, kReadOnly);
}

// Only the files directly inside a folder count, and the created times are the volume's own.
TEST_F(NtfsRun, FolderTakesNewestCreatedAndOldestModifiedOfItsFiles) {
  // Midnight UTC on 1 January of the year in each name.
  const std::int64_t y2001 = 978307200, y2002 = 1009843200, y2011 = 1293840000, y2012 = 1325376000,
                     y2020 = 1577836800;
  StoreStamps(Make("root/old.txt"), testing::FileTimeOfUnix(y2001), y2002);
  // The extra 500 on this file's time must be gone from the folder's, which is expected at y2011
  // exactly.
  StoreStamps(Make("root/new.txt"), testing::FileTimeOfUnix(y2011, 500), y2012);
  StoreStamps(Make("root/sub/deep.txt"), testing::FileTimeOfUnix(y2020), y2020);
  folders_.DateTime = true;
  folders_.Created.Toggle = folders_.Modified.Toggle = true;
  // Here 17 yields the newest created time, and 18 below yields the oldest modified time.
  folders_.Created.List = 17;
  folders_.Modified.List = 18;
  Run({dir_ / "root"});
  EXPECT_EQ(run_.FOSuccess, 2u);
  // If sub-folders counted, deep.txt from 2020 would win as root's newest created time. Instead
  // root gets 2011 from new.txt and 2002 from old.txt, while root/sub takes both stamps from
  // deep.txt.
  const struct {
    const char* folder;
    std::int64_t created, modified;
  } cases[] = {{"root", y2011, y2002}, {"root/sub", y2020, y2020}};
  for (const auto& c : cases) {
    EXPECT_EQ(StoredCrtime(dir_ / c.folder), testing::FileTimeOfUnix(c.created)) << c.folder;
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / c.folder).c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, c.modified) << c.folder;
  }
}

TEST_F(NtfsRun, NameCaseChangesOnACaseSensitiveVolume) {
  const fs::path folder = Make("my Album", true);
  Make("my Album/my Photo.JPG");
  // Code 38 turns my Photo.JPG into My Photo.Jpg, and 30 turns my Album into MY ALBUM.
  files_.NameList = 38;
  folders_.NameList = 30;
  Run({folder});
  EXPECT_EQ(recorder_.items, (std::vector<std::string>{"my Album/my Photo.JPG", "my Album"}));
  EXPECT_EQ(run_.FISuccess, 1u);
  EXPECT_EQ(run_.FOSuccess, 1u);
  // A single entry shows that the old spelling was replaced, not joined by a second folder.
  EXPECT_EQ(testing::Names(dir_), std::vector<std::string>{"MY ALBUM"});
  EXPECT_EQ(testing::Names(dir_ / "MY ALBUM"), std::vector<std::string>{"My Photo.Jpg"});
}

// On a case-sensitive volume the two names are two files, so capitals for report.txt would land on
// REPORT.TXT. Only the lower-case one is selected.
TEST_F(NtfsRun, NameCaseChangeOntoAnotherFileFailsAndKeepsBoth) {
  const fs::path lower = Make("clash/report.txt");
  const fs::path upper = Make("clash/REPORT.TXT");
  files_.NameList = 32;
  files_.Hidden = cbChecked;
  Run({lower});
  EXPECT_EQ(recorder_.items, std::vector<std::string>{"clash/report.txt!"});
  EXPECT_EQ(run_.FIFailed, 1u);
  EXPECT_EQ(run_.FISuccess, 0u);
  EXPECT_EQ(testing::Names(dir_ / "clash"), (std::vector<std::string>{"REPORT.TXT", "report.txt"}));
  // Each keeps its own contents; the attribute write after the refused rename never happens.
  const auto contents = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(contents(lower), "clash/report.txt");
  EXPECT_EQ(contents(upper), "clash/REPORT.TXT");
  // The other file is the one checked, because a write sent to the new name after the refusal
  // would have reached it.
  EXPECT_EQ(StoredAttrib(upper) & kHidden, 0u);
}

TEST_F(NtfsRun, AttributeFiltersSeeCompressionAndIndexing) {
  const fs::path zip = Make("root/zip", true);
  // Marked before in1.txt and in2.txt are made, so that both are created compressed.
  StoreAttrib(zip, StoredAttrib(zip) | kCompressed);
  Make("root/zip/in1.txt");
  Make("root/zip/in2.txt");
  Make("root/plain.txt");
  const fs::path unindexed = Make("root/unindexed.txt");
  StoreAttrib(unindexed, kArchive | kNotIndexed);
  Make("root/.profile");  // a leading period does not hide a name on NTFS
  const TCheckBoxState set = cbChecked;
  const TCheckBoxState clear = cbUnchecked;
  const TCheckBoxState any = cbGrayed;
  const std::vector<std::string> every_file{"root/.profile", "root/plain.txt", "root/unindexed.txt",
                                            "root/zip/in1.txt", "root/zip/in2.txt"};
  // The passed and excluded files of a row add up to five: compression clear with index set passes
  // unindexed.txt alone and excludes four. A grayed box leaves its attribute out of the filter.
  const struct {
    TCheckBoxState compress, index, hidden;
    std::vector<std::string> expected;
    std::uint32_t excluded;
  } cases[] = {
      {set, any, any, {"root/zip/in1.txt", "root/zip/in2.txt"}, 3},
      {clear, any, any, {"root/.profile", "root/plain.txt", "root/unindexed.txt"}, 2},
      {clear, set, any, {"root/unindexed.txt"}, 4},
      {set, set, any, {}, 5},
      {any, any, clear, every_file, 0},
  };
  // The attribute written is one that no filter looks at, so the runs can follow each other on one
  // tree without changing what the next row matches.
  files_.System = cbChecked;
  files_.Filter.Attribute = true;
  // Folders: only the compressed one passes.
  folders_.System = cbChecked;
  folders_.Filter.Attribute = true;
  // The root folder fails this filter, yet what it holds is still walked: exclusion spares the
  // folder itself, not its contents.
  folders_.Filter.Compress = cbChecked;
  for (const auto& c : cases) {
    files_.Filter.Compress = c.compress;
    files_.Filter.index = c.index;
    files_.Filter.Hidden = c.hidden;
    Run({dir_ / "root"});
    std::vector<std::string> files;
    for (const std::string& item : recorder_.items) {
      if (item != "root" && item != "root/zip") files.push_back(item);
    }
    // The directory order is not fixed, so the files are sorted to match the expected lists.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.expected);
    EXPECT_EQ(run_.FIExclude, c.excluded);
    EXPECT_EQ(run_.FISuccess, c.expected.size());
    EXPECT_EQ(run_.FOExclude, 1u);  // root
    EXPECT_EQ(run_.FOSuccess, 1u);  // root/zip
  }
  EXPECT_NE(StoredAttrib(zip) & kSystem, 0u);
  EXPECT_EQ(StoredAttrib(dir_ / "root") & kSystem, 0u);
  // The attribute writes keep the compression they do not name.
  EXPECT_EQ(StoredAttrib(dir_ / "root/zip/in1.txt") & (kSystem | kCompressed),
            kSystem | kCompressed);
  EXPECT_EQ(StoredAttrib(zip) & kCompressed, kCompressed);
}

TEST_F(NtfsRun, SimulationStoresNothing) {
  const fs::path file = Make("root/photo one.txt");
  const fs::path folder = dir_ / "root";
  files_.readonly = files_.Hidden = files_.System = files_.index = files_.Compress = cbChecked;
  folders_.Hidden = folders_.Compress = cbChecked;
  files_.NameList = 32;
  folders_.NameList = 30;
  files_.DateTime = folders_.DateTime = true;
  files_.Created.DT = folders_.Created.DT = At("2001-02-03 04:05:06");
  files_.Modified.DT = folders_.Modified.DT = At("2001-02-03 04:05:06");
  files_.Accessed.DT = folders_.Accessed.DT = At("2001-02-03 04:05:06");
  // Both snapshots must follow the creation of the file, which itself changes the folder's times
  // and listing.
  const StoredState file_before = StoredState::Of(file);
  const StoredState folder_before = StoredState::Of(folder);
  run_.Simulate = true;
  Run({folder});
  EXPECT_EQ(recorder_.items, (std::vector<std::string>{"root/photo one.txt", "root"}));
  EXPECT_EQ(run_.FISuccess, 1u);
  EXPECT_EQ(run_.FOSuccess, 1u);
  // The log holds the last item, the root folder. Its new attributes differ from the old ones, so
  // the run did work out a change that it then did not store.
  EXPECT_NE(log_.New.Attributes, log_.Old.Attributes);
  EXPECT_TRUE(StoredState::Of(file) == file_before);
  EXPECT_TRUE(StoredState::Of(folder) == folder_before);
}

// The compression and indexing choices alone make a run look at files only on NTFS.
TEST_F(NtfsRun, NtfsFlagDecidesWhetherNtfsChoicesAloneWalkFiles) {
  Make("root/a.txt");
  Make("root/sub/b.txt");
  files_.index = cbChecked;
  const struct {
    bool is_ntfs;
    std::uint32_t files;
  } cases[] = {{false, 0}, {true, 2}};
  // The run without the flag has to come first: after the NTFS run b.txt carries the bit, and the
  // expected 0 would no longer hold.
  for (const auto& c : cases) {
    Run({dir_ / "root"}, c.is_ntfs);
    EXPECT_EQ(run_.DoFileScan(), c.is_ntfs);
    // The sum covers all three outcomes, so 0 means that the files were not counted at all, rather
    // than excluded.
    EXPECT_EQ(run_.FISuccess + run_.FIExclude + run_.FIFailed, c.files) << c.is_ntfs;
    EXPECT_EQ(run_.FOSuccess, 2u);
    EXPECT_EQ(StoredAttrib(dir_ / "root/sub/b.txt") & kNotIndexed, c.is_ntfs ? kNotIndexed : 0u);
  }
}

// Links are changed themselves: their own NTFS bits and stamps, never their targets'.
TEST_F(NtfsRun, LinksAreChangedThemselves) {
  const fs::path target = Make("target.txt");
  const fs::path folder = Make("folder", true);
  fs::create_symlink("target.txt", dir_ / "link.txt");
  fs::create_directory_symlink("folder", dir_ / "dirlink");
  const StoredState target_before = StoredState::Of(target);
  const StoredState folder_before = StoredState::Of(folder);
  files_.Hidden = folders_.Hidden = cbChecked;
  files_.DateTime = folders_.DateTime = true;
  files_.Modified.DT = folders_.Modified.DT = At("2001-01-01 00:00:00");
  files_.Created.Date = files_.Created.Time = files_.Accessed.Date = files_.Accessed.Time = false;
  folders_.Created.Date = folders_.Created.Time = false;
  folders_.Accessed.Date = folders_.Accessed.Time = false;
  Run({dir_ / "link.txt", dir_ / "dirlink"});
  EXPECT_EQ(recorder_.items, (std::vector<std::string>{"link.txt", "dirlink"}));
  // A link counts by the kind of its target: link.txt as a file, dirlink as a folder.
  EXPECT_EQ(run_.FISuccess, 1u);
  EXPECT_EQ(run_.FOSuccess, 1u);
  for (const char* link : {"link.txt", "dirlink"}) {
    std::array<unsigned char, 4> bits{};
    // Reads the attribute of the link itself; getxattr would follow it and show the target's bits.
    ASSERT_EQ(::lgetxattr((dir_ / link).c_str(), "system.ntfs_attrib_be", bits.data(), 4), 4);
    // The value is big-endian, so the low byte that holds 0x2 is the last one.
    EXPECT_EQ(bits[3] & kHidden, kHidden) << link;
    struct stat info {};
    ASSERT_EQ(::lstat((dir_ / link).c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 978307200) << link;
  }
  EXPECT_TRUE(StoredState::Of(target) == target_before);
  EXPECT_TRUE(StoredState::Of(folder) == folder_before);
}

// The volume's root folder, selected as a user selects a mounted drive.
TEST_F(NtfsRun, VolumeRootIsWalkedAndWrittenLikeAnyFolder) {
  // A volume of its own, because this run changes the root folder and walks everything below it,
  // while the shared volume holds the other tests' folders.
  const NtfsVolume volume;
  testing::WriteFile(volume / "a.txt");
  fs::create_directory(volume / "sub");
  testing::WriteFile(volume / "sub/b.txt");
  // The mount point's parent becomes the base, so that the root folder has a name to be recorded
  // by. With the root itself as base, the cut in Log_Messages would start past the end of its
  // name.
  recorder_.set_root(U16(volume.root().parent_path()));
  files_.Hidden = cbChecked;
  folders_.index = cbChecked;
  Run({volume.root()});
  // Nothing of the volume's own bookkeeping is walked.
  const std::string root = volume.root().filename().string();
  EXPECT_EQ(recorder_.items,
            (std::vector<std::string>{root + "/sub/b.txt", root + "/sub", root + "/a.txt", root}));
  EXPECT_EQ(run_.FISuccess, 2u);
  EXPECT_EQ(run_.FIFailed, 0u);
  EXPECT_EQ(run_.FOFailed, 0u);
  EXPECT_EQ(run_.FOSuccess, 2u);
  EXPECT_EQ(StoredAttrib(volume / "sub/b.txt") & kHidden, kHidden);
  EXPECT_EQ(StoredAttrib(volume.root()) & kNotIndexed, kNotIndexed);
}

// lowntfs-3g with ignore_case: names are found in any letter case, as on Windows. It lists
// every name in lower case, so the stored case is looked at through a case-sensitive mount, and
// no case asks for all lower case (the listing already claims it).
class CaseFoldingNtfsRun : public NtfsRun {
 protected:
  static void SetUpTestSuite() {
    // Has to come before the base call, which mounts the volume with this driver.
    driver_ = NtfsVolume::Driver::kIgnoreCase;
    NtfsRun::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    NtfsRun::TearDownTestSuite();
    // The static is shared with NtfsRun, whose tests expect a case-sensitive volume if they run
    // later.
    driver_ = NtfsVolume::Driver::kCaseSensitive;
  }
};

// The old and new names differ by case alone and lead to the same file here, which must count as a
// rename and not as a clash. Each case starts from the name the last one left, while the selection
// stays MY photo.jpg throughout.
TEST_F(CaseFoldingNtfsRun, NameTypedInAnyCaseTakesEachNewCase) {
  Make("my Photo.JPG");
  const struct {
    std::int32_t code;
    const char* expected;
  } cases[] = {
      {32, "MY PHOTO.JPG"},
      {38, "My Photo.Jpg"},
      {30, "MY PHOTO.jpg"},
  };
  for (const auto& c : cases) {
    files_.NameList = c.code;
    Run({dir_ / "MY photo.jpg"});
    EXPECT_EQ(run_.FISuccess, 1u) << c.code;
    volume_->Remount(NtfsVolume::Driver::kCaseSensitive);
    EXPECT_EQ(testing::Names(dir_), std::vector<std::string>{c.expected}) << c.code;
    // Needed before the next case, whose typed name would match no file on a case-sensitive mount.
    volume_->Remount(NtfsVolume::Driver::kIgnoreCase);
  }
}

}  // namespace
}  // namespace stampwise
