/*
 * Runs the file layer against a real NTFS volume mounted through ntfs-3g and compares its answers
 * with the extended attributes in which the driver exposes the NTFS attribute bits and creation
 * time. NtfsTest mounts the volume with its usual driver and puts one file on it.
 * CaseFoldingNtfsTest starts on a mount that ignores letter case, then remounts the same volume as
 * case-sensitive where it has to see the spelling really stored. Both fixtures skip their tests
 * where such a volume cannot be mounted.
 */
#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/posix/ntfs_xattr.h"
#include "posix_test_support.h"
#include "support/ntfs_volume.h"
#include "support/path_calls.h"

namespace stampwise::platform {
namespace {

using testing::EnumerateFolder;
using testing::FindEntry;
using testing::OpenItemHandle;
using testing::RenameItem;
using testing::ReplaceFileContents;
using testing::SetFileAttributes;

using testing::NtfsVolume;
using testing::U16;

// Three different values, so a mix-up between the created, accessed and modified times shows as a
// mismatch.
constexpr FileTime kCreated = 130'000'000'000'000'000;
constexpr FileTime kAccessed = 132'000'000'000'000'000;
constexpr FileTime kModified = 133'000'000'000'000'000;

// Reads the bits past the code under test, from the driver's own attribute. An absent or
// undecodable attribute also gives 0, the same as no bits set.
std::uint32_t StoredAttrib(const std::filesystem::path& path) {
  const auto value = testing::GetXattr(path, posix::kNtfsAttribName);
  return value ? static_cast<std::uint32_t>(posix::DecodeBigEndian(*value, 4).value_or(0)) : 0;
}

// An absent attribute gives an empty optional, which compares unequal to every time, so the
// equality checks below fail rather than match a default.
std::optional<FileTime> StoredCrtime(const std::filesystem::path& path) {
  const auto value = testing::GetXattr(path, posix::kNtfsCrtimeName);
  if (!value) return std::nullopt;
  return posix::DecodeBigEndian(*value, 8);
}

// The volume is optional because mounting has to wait until Available has agreed. The skip leaves
// SetUp at once, so neither the mount nor the file is attempted and the test body does not run.
class NtfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!NtfsVolume::Available(why)) GTEST_SKIP() << why;
    volume_.emplace();
    file_ = *volume_ / "photo.jpg";
    testing::WriteFile(file_, "contents");
  }

  std::optional<NtfsVolume> volume_;
  std::filesystem::path file_;
};

TEST_F(NtfsTest, VolumeIsNamedNtfs) {
  EXPECT_EQ(DrivePart(U16(file_)), U16(volume_->root()));
  EXPECT_EQ(FileSystemName(DrivePart(U16(file_))), u"NTFS");
}

TEST_F(NtfsTest, AttributesAreTheStoredNtfsBits) {
  const std::uint32_t wanted =
      kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive | kAttrNotContentIndexed;
  ASSERT_TRUE(SetFileAttributes(U16(file_), wanted));
  // The stored value is masked because the driver may keep further bits. The next check is
  // stricter: apart from compression, FindEntry may report nothing beyond what was asked.
  EXPECT_EQ(StoredAttrib(file_) & wanted, wanted);
  EXPECT_EQ(FindEntry(U16(file_))->attributes & ~kAttrCompressed, wanted);
  ASSERT_TRUE(SetFileAttributes(U16(file_), 0));
  EXPECT_EQ(StoredAttrib(file_) & wanted, 0u);
  // A period name is not hidden by itself on NTFS: only the stored bit counts.
  testing::WriteFile(*volume_ / ".profile", "");
  EXPECT_EQ(FindEntry(U16(*volume_ / ".profile"))->attributes & kAttrHidden, 0u);
}

// ntfs-3g sets the archive bit on a write, as Windows does.
TEST_F(NtfsTest, AContentsWriteMayChangeTheAttributes) {
  // Setting only the hidden bit leaves the archive bit clear, so finding it at the end shows that
  // the write itself set it.
  ASSERT_TRUE(SetFileAttributes(U16(file_), kAttrHidden));
  auto file = File::OpenPath(U16(file_), FileAccess::ReadWrite);
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(file->ContentsWriteMayChangeAttributes());
  ASSERT_TRUE(file->WriteAt(0, testing::Bytes("C")).ok());
  EXPECT_EQ(StoredAttrib(file_) & kAttrArchive, kAttrArchive);
}

TEST_F(NtfsTest, FolderKeepsItsDirectoryBit) {
  const auto folder = *volume_ / "album";
  std::filesystem::create_directory(folder);
  // The directory bit is not among those passed, yet the entry must still report it: setting
  // attributes does not turn a folder into something else.
  ASSERT_TRUE(SetFileAttributes(U16(folder), kAttrHidden));
  const auto entry = FindEntry(U16(folder));
  EXPECT_EQ(entry->attributes & (kAttrDirectory | kAttrHidden), kAttrDirectory | kAttrHidden);
  std::vector<std::u16string> names;
  EXPECT_TRUE(EnumerateFolder(U16(volume_->root()), [&](const DirectoryEntry& found) {
    if (found.name == u"album") {
      // Listing the parent and looking the folder up by path must agree on the attributes.
      EXPECT_EQ(found.attributes, entry->attributes);
    }
    names.push_back(found.name);
    return true;
  }));
  EXPECT_NE(std::find(names.begin(), names.end(), u"photo.jpg"), names.end());
}

TEST_F(NtfsTest, CreatedTimeIsTheNtfsCreationTime) {
  const auto handle = OpenItemHandle(U16(file_));
  ASSERT_NE(handle, nullptr);
  // The times are set through the open handle and then read back by path, so they have to be on
  // the volume and not just held in the handle.
  ASSERT_TRUE(handle->SetTimes(kCreated, kAccessed, kModified));
  EXPECT_EQ(StoredCrtime(file_), kCreated);
  const auto entry = FindEntry(U16(file_));
  EXPECT_EQ(entry->created, kCreated);
  EXPECT_EQ(entry->accessed, kAccessed);
  EXPECT_EQ(entry->modified, kModified);
  // The creation time lives in the NTFS record itself, so no user.DOSATTRIB may appear beside it.
  EXPECT_FALSE(testing::GetXattr(file_, "user.DOSATTRIB").has_value());
}

TEST_F(NtfsTest, FolderCompressionIsSetAndCleared) {
  const auto folder = *volume_ / "album";
  std::filesystem::create_directory(folder);
  const auto handle = OpenItemHandle(U16(folder));
  ASSERT_NE(handle, nullptr);
  // The same handle serves again further down, after the attributes have been changed by path, so
  // it must work from the current bits and not from those it saw when opened.
  ASSERT_TRUE(handle->SetCompression(true));
  EXPECT_NE(StoredAttrib(folder) & kAttrCompressed, 0u);
  EXPECT_NE(FindEntry(U16(folder))->attributes & kAttrCompressed, 0u);
  // New files in a compressed folder are compressed, and a replacement stays so.
  testing::WriteFile(folder / "inside.jpg", "contents");
  EXPECT_NE(FindEntry(U16(folder / "inside.jpg"))->attributes & kAttrCompressed, 0u);
  // The replacement is written inside the compressed folder, and its entry must carry the
  // compressed bit just as the old file did.
  ASSERT_TRUE(ReplaceFileContents(U16(folder / "inside.jpg"), testing::Bytes("new")));
  EXPECT_NE(FindEntry(U16(folder / "inside.jpg"))->attributes & kAttrCompressed, 0u);
  // Setting the other attributes keeps the compression they do not name.
  ASSERT_TRUE(SetFileAttributes(U16(folder), kAttrHidden));
  EXPECT_NE(StoredAttrib(folder) & kAttrCompressed, 0u);
  ASSERT_TRUE(handle->SetCompression(false));
  EXPECT_EQ(StoredAttrib(folder) & kAttrCompressed, 0u);
  // Clearing compression touches that one bit: the hidden bit set by path in between survives.
  EXPECT_NE(StoredAttrib(folder) & kAttrHidden, 0u);
}

TEST_F(NtfsTest, CompressionOfAnExistingFileIsNotClaimed) {
  // ntfs-3g compresses only files created in a compressed folder.
  EXPECT_FALSE(OpenItemHandle(U16(file_))->SetCompression(true));
  // The refused request must leave no compressed bit behind. Clearing succeeds because the file is
  // already uncompressed.
  EXPECT_EQ(StoredAttrib(file_) & kAttrCompressed, 0u);
  EXPECT_TRUE(OpenItemHandle(U16(file_))->SetCompression(false));
}

TEST_F(NtfsTest, ReplacementKeepsNtfsAttributesAndCreationTime) {
  // Times, attributes and a user attribute are all put on the old file first, since the
  // replacement has to carry over each of them along with the new contents.
  ASSERT_TRUE(OpenItemHandle(U16(file_))->SetTimes(kCreated, kAccessed, kModified));
  ASSERT_TRUE(SetFileAttributes(U16(file_), kAttrHidden | kAttrArchive));
  testing::SetXattr(file_, "user.comment", testing::Bytes("kept"));
  ASSERT_TRUE(ReplaceFileContents(U16(file_), testing::Bytes("new contents")));
  EXPECT_EQ(testing::ReadFile(file_), "new contents");
  EXPECT_EQ(StoredCrtime(file_), kCreated);
  EXPECT_EQ(FindEntry(U16(file_))->attributes & (kAttrHidden | kAttrArchive),
            kAttrHidden | kAttrArchive);
  EXPECT_EQ(testing::GetXattr(file_, "user.comment"), testing::Bytes("kept"));
}

TEST_F(NtfsTest, CaseSensitiveVolumeNeverReplacesOnRename) {
  testing::WriteFile(*volume_ / "REPORT.TXT", "upper");
  testing::WriteFile(*volume_ / "report.txt", "lower");
  // Here the two spellings are two separate files, so the rename has to fail and leave both
  // contents alone. Report.txt is a free third name, and that rename goes through.
  EXPECT_FALSE(RenameItem(U16(*volume_ / "report.txt"), U16(*volume_ / "REPORT.TXT")));
  EXPECT_EQ(testing::ReadFile(*volume_ / "report.txt"), "lower");
  EXPECT_EQ(testing::ReadFile(*volume_ / "REPORT.TXT"), "upper");
  EXPECT_TRUE(RenameItem(U16(*volume_ / "report.txt"), U16(*volume_ / "Report.txt")));
  EXPECT_EQ(testing::ReadFile(*volume_ / "Report.txt"), "lower");
}

// lowntfs-3g with ignore_case finds names in any letter case, as Windows does.
class CaseFoldingNtfsTest : public ::testing::Test {
 protected:
  // The volume starts empty, unlike in NtfsTest, so the tests can compare the whole listing with
  // the one name they expect.
  void SetUp() override {
    std::string why;
    if (!NtfsVolume::Available(why)) GTEST_SKIP() << why;
    volume_.emplace(NtfsVolume::Driver::kIgnoreCase);
  }
  std::optional<NtfsVolume> volume_;
};

TEST_F(CaseFoldingNtfsTest, RenameChangesTheStoredLetterCase) {
  testing::WriteFile(*volume_ / "report.txt", "lower");
  ASSERT_TRUE(RenameItem(U16(*volume_ / "report.txt"), U16(*volume_ / "REPORT.TXT")));
  // The folding mount lists names in lower case and would hide the stored spelling. The
  // case-sensitive mount shows it as it is on disk.
  volume_->Remount(NtfsVolume::Driver::kCaseSensitive);
  std::vector<std::u16string> names;
  ASSERT_TRUE(EnumerateFolder(U16(volume_->root()), [&](const DirectoryEntry& entry) {
    // Names that begin with a dollar sign are the volume's own metadata files, such as $MFT, and
    // are left out so that the list can be compared exactly.
    if (entry.name.find(u'$') != 0) names.push_back(entry.name);
    return true;
  }));
  EXPECT_EQ(names, std::vector<std::u16string>{u"REPORT.TXT"});
  EXPECT_EQ(testing::ReadFile(*volume_ / "REPORT.TXT"), "lower");
}

// That mount lists every name in lower case: a name asked in the case it is listed in may still
// be stored in another, and only a rename through a free name is sure to store it as asked.
TEST_F(CaseFoldingNtfsTest, ANameAskedAsItIsListedIsStoredAsAsked) {
  testing::WriteFile(*volume_ / "Photo.JPG", "x");
  // Source and target are the same string, yet this is not a no-op: the stored name is Photo.JPG
  // and must end up as photo.jpg.
  ASSERT_TRUE(RenameItem(U16(*volume_ / "photo.jpg"), U16(*volume_ / "photo.jpg")));
  volume_->Remount(NtfsVolume::Driver::kCaseSensitive);
  std::vector<std::u16string> names;
  ASSERT_TRUE(EnumerateFolder(U16(volume_->root()), [&](const DirectoryEntry& entry) {
    if (entry.name.find(u'$') != 0) names.push_back(entry.name);
    return true;
  }));
  EXPECT_EQ(names, std::vector<std::u16string>{u"photo.jpg"});
}

// The file is asked for as Report.Txt, and the entry must give the directory's spelling, not echo
// the one in the request.
TEST_F(CaseFoldingNtfsTest, FindEntryGivesTheNameAsTheDirectoryListsIt) {
  testing::WriteFile(*volume_ / "report.txt", "x");
  const auto entry = FindEntry(U16(*volume_ / "Report.Txt"));
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->name, u"report.txt");
}

// Whether a folder folds case is learnt once and kept for the names asked in it after, never
// for the same folder mounted again another way (this mount lists names in lower case).
TEST_F(CaseFoldingNtfsTest, EveryNameAskedInAnotherCaseGivesItsStoredSpellingAsTheMountHasIt) {
  testing::WriteFile(*volume_ / "report.txt", "x");
  testing::WriteFile(*volume_ / "Notes.txt", "x");
  // The lambda goes through volume_ on every call, so it asks whichever mount is current after
  // each remount.
  const auto name_of = [&](const char* asked) {
    const auto entry = FindEntry(U16(*volume_ / asked));
    return entry ? entry->name : u"(none)";
  };
  EXPECT_EQ(name_of("Report.Txt"), u"report.txt");
  EXPECT_EQ(name_of("NOTES.TXT"), u"notes.txt");
  volume_->Remount(NtfsVolume::Driver::kCaseSensitive);
  // If the folding learnt on the first mount were still applied, this would find Notes.txt. Now
  // only the exact spelling does.
  EXPECT_EQ(name_of("NOTES.TXT"), u"(none)");
  EXPECT_EQ(name_of("Notes.txt"), u"Notes.txt");
  volume_->Remount(NtfsVolume::Driver::kIgnoreCase);
  EXPECT_EQ(name_of("notes.TXT"), u"notes.txt");
}

}  // namespace
}  // namespace stampwise::platform
