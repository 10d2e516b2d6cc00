/*
 * Checks what FindEntry reports for real files, folders and links that the fixture makes in a
 * temporary folder. The tests change an item through system calls or its user.DOSATTRIB value,
 * look it up again by its full path, and compare kind, size, stamps and attributes. Later tests
 * hold EnumerateFolder to the same answers and check how it stops or refuses, and the last covers
 * FileSystemName.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "platform/file_system.h"
#include "platform/posix/dos_attrib.h"
#include "posix_test_support.h"
#include "support/path_calls.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

using testing::EnumerateFolder;
using testing::FindEntry;

using testing::U16;

// 1970 in FileTime units of 100 ns since 1601: 11,644,473,600 seconds times 10,000,000. Expected
// stamps add the Unix seconds times 10,000,000 and the nanoseconds divided by 100.
constexpr FileTime kUnixEpoch = 116'444'736'000'000'000;

void SetStamps(const std::filesystem::path& path, timespec accessed, timespec modified) {
  const timespec times[2] = {accessed, modified};
  // Without AT_SYMLINK_NOFOLLOW, stamping "file link" would change photo.jpg instead. The system
  // call takes the access time first, then the modification time.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// GoogleTest builds a new fixture for each test, so modes, stamps and extended attributes set by
// one test do not reach the next. The links have relative targets, which resolve from the
// temporary folder, and "gone" is never created.
class FindEntryTest : public ::testing::Test {
 protected:
  FindEntryTest() {
    testing::WriteFile(dir_ / "photo.jpg", "12345");
    std::filesystem::create_directory(dir_ / "album");
    std::filesystem::create_symlink("photo.jpg", dir_ / "file link");
    std::filesystem::create_directory_symlink("album", dir_ / "folder link");
    std::filesystem::create_symlink("gone", dir_ / "dangling link");
  }

  [[nodiscard]] std::optional<DirectoryEntry> Find(const std::string& name) const {
    return FindEntry(U16(dir_ / name));
  }

  testing::TempDir dir_;
};

TEST_F(FindEntryTest, DescribesEachKindOfEntryItself) {
  struct KindCase {
    const char* name;
    std::uint32_t kind_bits;
    std::uint64_t size;
  };
  // A link counts as itself: it has size 0 whatever it points to, and the dangling one is still
  // found. Only a link to a folder carries the directory bit as well.
  const KindCase cases[] = {
      {"photo.jpg", 0, 5},
      {"album", kAttrDirectory, 0},
      {"file link", kAttrReparsePoint, 0},
      {"folder link", kAttrReparsePoint | kAttrDirectory, 0},
      {"dangling link", kAttrReparsePoint, 0},
  };
  for (const KindCase& c : cases) {
    const auto entry = Find(c.name);
    ASSERT_TRUE(entry.has_value()) << c.name;
    EXPECT_EQ(entry->name, U16(c.name)) << c.name;
    EXPECT_EQ(entry->attributes & (kAttrDirectory | kAttrReparsePoint), c.kind_bits) << c.name;
    EXPECT_EQ(entry->size, c.size) << c.name;
  }
}

TEST_F(FindEntryTest, MissingEntriesAndTheRootAreNotFound) {
  EXPECT_FALSE(Find("missing.jpg").has_value());
  EXPECT_FALSE(Find("missing/photo.jpg").has_value());
  // Neither "/" nor the empty path ends in a name that could be looked up in a folder.
  EXPECT_FALSE(FindEntry(u"/").has_value());
  EXPECT_FALSE(FindEntry(u"").has_value());
  // This volume is case-sensitive: another spelling is another (missing) entry.
  EXPECT_FALSE(Find("PHOTO.JPG").has_value());
}

TEST_F(FindEntryTest, ReadsTheStampsOfTheEntryNotOfALinkTarget) {
  // 250,000,000 ns become 2,500,000 units. 999,999,999 ns become 9,999,999, rounded down; rounding
  // up would carry into the next second.
  SetStamps(dir_ / "photo.jpg", {1'000'000'000, 250'000'000}, {1'200'000'000, 999'999'999});
  // The access stamp lies one day before 1970, so the result must fall below kUnixEpoch by 86,400
  // times 10,000,000 units. The 100 ns of the other stamp are exactly one unit.
  SetStamps(dir_ / "file link", {-86400, 0}, {1'700'000'000, 100});
  const auto file = Find("photo.jpg");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->accessed, kUnixEpoch + 10'000'000'002'500'000);
  EXPECT_EQ(file->modified, kUnixEpoch + 12'000'000'009'999'999);
  const auto link = Find("file link");
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->accessed, kUnixEpoch - 864'000'000'000);
  EXPECT_EQ(link->modified, kUnixEpoch + 17'000'000'000'000'001);
}

TEST_F(FindEntryTest, ReadOnlyIsTheOwnersWritePermission) {
  struct ModeCase {
    mode_t mode;
    bool read_only;
  };
  // Only the owner's write bit decides: 0466 is read-only although group and others may write, and
  // 0200 is not, although nobody may read it.
  for (const ModeCase c :
       {ModeCase{0644, false}, ModeCase{0444, true}, ModeCase{0466, true}, ModeCase{0200, false}}) {
    ASSERT_EQ(::chmod((dir_ / "photo.jpg").c_str(), c.mode), 0);
    EXPECT_EQ((Find("photo.jpg")->attributes & kAttrReadOnly) != 0, c.read_only)
        << std::oct << c.mode;
  }
  ASSERT_EQ(::chmod((dir_ / "album").c_str(), 0555), 0);
  EXPECT_EQ(Find("album")->attributes, kAttrDirectory | kAttrReadOnly);
  // A link has no permissions of its own.
  EXPECT_EQ(Find("file link")->attributes & kAttrReadOnly, 0u);
}

TEST_F(FindEntryTest, NamesBeginningWithAPeriodReadAsHidden) {
  testing::WriteFile(dir_ / ".hidden", "");
  std::filesystem::create_directory(dir_ / ".config");
  // Compared whole, so a plain file without user.DOSATTRIB must not gain an archive bit either.
  EXPECT_EQ(Find(".hidden")->attributes, kAttrHidden);
  EXPECT_EQ(Find(".config")->attributes, kAttrHidden | kAttrDirectory);
  // The .hidden file made above is empty and so lists no name as hidden.
  EXPECT_EQ(Find("photo.jpg")->attributes & kAttrHidden, 0u);
}

TEST_F(FindEntryTest, TakesHiddenSystemAndArchiveFromDosAttrib) {
  const auto path = dir_ / "photo.jpg";
  struct DosCase {
    const char* what;
    std::vector<std::uint8_t> value;
    std::uint32_t attributes;
  };
  // 0x26 is hidden 0x02, system 0x04 and archive 0x20. 0x2801 is read-only 0x1, compressed 0x800
  // and not indexed 0x2000, none of which may show. The explicit lengths 5 and 7 keep the NUL in
  // the string, which would otherwise end before it.
  const DosCase cases[] = {
      {"text form", testing::Bytes(std::string("0x26\0", 5)),
       kAttrHidden | kAttrSystem | kAttrArchive},
      {"record form", posix::EncodeDosAttrib({kAttrArchive, std::nullopt}), kAttrArchive},
      // Read-only comes from the permissions; compression and indexing are NTFS matters.
      {"bits that live elsewhere", testing::Bytes(std::string("0x2801\0", 7)), 0},
      {"damaged value", testing::Bytes("junk"), 0},
  };
  // The cases share one file, so the later zeros also show that nothing remains from the value
  // before.
  for (const DosCase& c : cases) {
    testing::SetXattr(path, "user.DOSATTRIB", c.value);
    EXPECT_EQ(Find("photo.jpg")->attributes, c.attributes) << c.what;
  }
}

TEST_F(FindEntryTest, CreatedComesFromDosAttribWhenItHoldsOne) {
  const auto path = dir_ / "photo.jpg";
  // The two stamps differ so that the fallback below can tell them apart: where the volume reports
  // no birth time, the creation time must equal the modification time, not the access time.
  SetStamps(path, {1'500'000'000, 0}, {1'600'000'000, 0});
  struct statx born {};
  ASSERT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &born), 0);
  const FileTime birth = (born.stx_mask & STATX_BTIME) != 0
                             ? kUnixEpoch +
                                   static_cast<FileTime>(born.stx_btime.tv_sec) * 10'000'000 +
                                   born.stx_btime.tv_nsec / 100
                             : kUnixEpoch + 16'000'000'000'000'000;
  EXPECT_EQ(Find("photo.jpg")->created, birth);
  constexpr FileTime kCreated = 125'000'000'000'000'000;
  // This value holds attributes but no creation time, so the birth time must still show through.
  testing::SetXattr(path, "user.DOSATTRIB", posix::EncodeDosAttrib({0, std::nullopt}));
  EXPECT_EQ(Find("photo.jpg")->created, birth);
  testing::SetXattr(path, "user.DOSATTRIB", posix::EncodeDosAttrib({0, kCreated}));
  EXPECT_EQ(Find("photo.jpg")->created, kCreated);
}

TEST_F(FindEntryTest, EnumerationDescribesEntriesAsFindEntryDoes) {
  testing::WriteFile(dir_ / ".hidden", "");
  // Creation time 7 lies within a microsecond of 1601, so it can only have come from the extended
  // attribute.
  testing::SetXattr(dir_ / "photo.jpg", "user.DOSATTRIB", posix::EncodeDosAttrib({kAttrSystem, 7}));
  std::map<std::u16string, DirectoryEntry> seen;
  ASSERT_TRUE(EnumerateFolder(U16(dir_.path()), [&](const DirectoryEntry& entry) {
    seen[entry.name] = entry;
    return true;
  }));
  // Five entries from the fixture and .hidden; "." and ".." must not be reported.
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [name, entry] : seen) {
    const auto found = FindEntry(U16(dir_.path()) + u"/" + name);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(entry.attributes, found->attributes);
    EXPECT_EQ(entry.size, found->size);
    EXPECT_EQ(entry.created, found->created);
    EXPECT_EQ(entry.modified, found->modified);
  }
  EXPECT_EQ(seen[u"photo.jpg"].created, FileTime{7});
}

TEST_F(FindEntryTest, EnumerationStopsWhenAskedAndRefusesWhatIsNoFolder) {
  int visits = 0;
  // The callback returns false on its second visit. Stopping on request still counts as success,
  // and no third entry is delivered.
  EXPECT_TRUE(
      EnumerateFolder(U16(dir_.path()), [&](const DirectoryEntry&) { return ++visits < 2; }));
  EXPECT_EQ(visits, 2);
  visits = 0;
  const auto count = [&](const DirectoryEntry&) { return ++visits > 0; };
  EXPECT_FALSE(EnumerateFolder(U16(dir_ / "photo.jpg"), count));
  EXPECT_FALSE(EnumerateFolder(U16(dir_ / "missing"), count));
  // An empty folder succeeds without a visit, unlike the two refusals above; the shared counter
  // shows that none of the three called back.
  EXPECT_TRUE(EnumerateFolder(U16(dir_ / "album"), count));
  EXPECT_EQ(visits, 0);
}

TEST(FileSystemName, NamesTheVolumeTypeAndNothingForAMissingPath) {
  EXPECT_FALSE(FileSystemName(u"/").empty());
  // The type of the root volume depends on the machine, so only its presence and what it cannot be
  // are checked; /proc has a fixed type.
  EXPECT_NE(FileSystemName(u"/"), u"NTFS");
  EXPECT_EQ(FileSystemName(u"/proc"), u"proc");
  EXPECT_EQ(FileSystemName(u"/no/such/volume"), u"");
  EXPECT_EQ(FileSystemName(u""), u"");
}

}  // namespace
}  // namespace stampwise::platform
