/*
 * Runs the file operations on real entries in a temporary folder and checks each result by looking
 * the entry up again, not by trusting the return value alone. The earlier tests go through calls
 * that take a full path. The last ones open a Folder, obtain an entry by listing or describing it,
 * and hand that entry back for each write. The entry carries an identity, which lets a write tell
 * the item that was listed from another one now under the same name.
 */
#include "platform/file_system.h"
#include "support/path_calls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

using testing::EnumerateFolder;
using testing::FindEntry;
using testing::OpenItemHandle;
using testing::PatchFileBytes;
using testing::ReadWholeFile;
using testing::RenameItem;
using testing::ReplaceFileContents;
using testing::SetFileAttributes;

// On Windows wchar_t is a UTF-16 unit, so copying unit by unit loses nothing.
std::u16string Native(const std::filesystem::path& path) {
  const std::wstring wide = path.wstring();
  return {wide.begin(), wide.end()};
}

// Binary mode keeps line ends as given, so sizes match the text. The temporary stream closes the
// file at the end of the statement, before any test opens it again.
void Write(const std::filesystem::path& path, std::string_view contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

// Returns a set because the order of a listing is not fixed. The callback returns true to go on to
// the next entry. EXPECT_TRUE is used since the ASSERT macros need a function that returns void.
std::set<std::u16string> Names(const std::u16string& folder) {
  std::set<std::u16string> names;
  EXPECT_TRUE(EnumerateFolder(folder, [&](const DirectoryEntry& entry) {
    names.insert(entry.name);
    return true;
  }));
  return names;
}

class WindowsFileSystem : public ::testing::Test {
 protected:
  std::u16string Make(const std::string& name, std::string_view contents = "x") {
    Write(dir_ / name, contents);
    return Native(dir_ / name);
  }
  std::u16string MakeFolder(const std::string& name) {
    std::filesystem::create_directory(dir_ / name);
    return Native(dir_ / name);
  }
  // All bits set stands for an entry that was not found, the same value as Win32's
  // INVALID_FILE_ATTRIBUTES.
  std::uint32_t AttributesOf(const std::u16string& path) {
    const auto entry = FindEntry(path);
    return entry ? entry->attributes : 0xFFFFFFFFu;
  }

  // The framework builds a new fixture for each test, so none sees another's files; the tests that
  // compare the complete list of names rely on this.
  testing::TempDir dir_;
};

// Wine keeps hidden and system in user.DOSATTRIB and read-only in the write permission of files;
// it reports archive on every file and never read-only on a folder. What both systems keep:
TEST_F(WindowsFileSystem, AttributesAreWrittenAndReadBackOnFilesAndFolders) {
  constexpr std::uint32_t kFileBits = kAttrReadOnly | kAttrHidden | kAttrSystem;
  constexpr std::uint32_t kFolderBits = kAttrHidden | kAttrSystem;
  // The list ends with 0 so that clearing is tested after all bits were set, and so that no
  // read-only file is left when the folder is removed.
  const std::uint32_t cases[] = {
      0, kAttrReadOnly, kAttrHidden, kAttrSystem | kAttrArchive, kFileBits, 0};
  const std::u16string file = Make("f.txt");
  const std::u16string folder = MakeFolder("d");
  for (const std::uint32_t bits : cases) {
    ASSERT_TRUE(SetFileAttributes(file, bits)) << bits;
    EXPECT_EQ(AttributesOf(file) & kFileBits, bits & kFileBits) << bits;
    ASSERT_TRUE(SetFileAttributes(folder, bits | kAttrDirectory)) << bits;
    // Read-only is left out of the comparison for folders and archive for both, so only bits that
    // the two systems keep are compared. The directory bit must survive every change.
    EXPECT_EQ(AttributesOf(folder) & (kFolderBits | kAttrDirectory),
              (bits & kFolderBits) | kAttrDirectory)
        << bits;
  }
}

TEST_F(WindowsFileSystem, TimesAreWrittenThroughTheHandleOfFilesAndFolders) {
  // 2011-11-11 11:11:11 UTC and neighbours, whole seconds.
  constexpr FileTime kModified = 129654834710000000;
  // One hour later, as a FileTime counts 100 nanoseconds; the difference would reveal the two
  // times being swapped.
  constexpr FileTime kAccessed = kModified + 36'000'000'000;
  for (const std::u16string& path : {Make("f.txt"), MakeFolder("d")}) {
    {
      // The block closes the handle before the lookup, because Windows may bring a folder's
      // listing up to date only once the handle is closed.
      const auto handle = OpenItemHandle(path);
      ASSERT_TRUE(handle);
      ASSERT_TRUE(handle->SetTimes(kModified, kAccessed, kModified));
    }
    const auto entry = FindEntry(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->modified, kModified);
    EXPECT_EQ(entry->accessed, kAccessed);
  }
}

TEST_F(WindowsFileSystem, CaseOnlyRenameChangesTheStoredName) {
  const std::u16string old_path = Make("report.txt");
  const std::u16string new_path = DirectoryPart(old_path) + u"REPORT.TXT";
  ASSERT_TRUE(RenameItem(old_path, new_path));
  // Both spellings find the same file on a system that ignores case, so the listed name is what
  // proves that the rename took place.
  EXPECT_EQ(Names(Native(dir_.path())), std::set<std::u16string>{u"REPORT.TXT"});
  EXPECT_EQ(FindEntry(new_path)->name, u"REPORT.TXT");
}

TEST_F(WindowsFileSystem, RenameNeverReplacesAnotherEntry) {
  const std::u16string a = Make("a.txt", "first");
  const std::u16string b = Make("b.txt", "second");
  // B.TXT names the existing b.txt, so a difference in case alone does not make a target free.
  EXPECT_FALSE(RenameItem(a, DirectoryPart(a) + u"B.TXT"));
  EXPECT_FALSE(RenameItem(a, b));
  EXPECT_EQ(Names(Native(dir_.path())), (std::set<std::u16string>{u"a.txt", u"b.txt"}));
  // "second" has 6 bytes and "first" has 5, so the size tells which contents are there.
  EXPECT_EQ(FindEntry(b)->size, 6u);
}

TEST_F(WindowsFileSystem, LookupTakesOnlyTheNamedEntry) {
  const std::u16string file = Make("a1.txt", "abc");
  const std::u16string folder = MakeFolder("sub");
  const std::u16string dir = IncludeTrailingDelimiter(Native(dir_.path()));
  EXPECT_EQ(FindEntry(file)->size, 3u);
  EXPECT_TRUE(FindEntry(folder)->attributes & kAttrDirectory);
  // The Win32 search functions take ? and * as wildcards, and this pattern would match a1.txt. A
  // lookup must find the literal name or nothing. A path that ends in a delimiter is refused too,
  // even though the folder exists.
  EXPECT_FALSE(FindEntry(dir + u"a?.txt"));
  EXPECT_FALSE(FindEntry(dir + u"*"));
  EXPECT_FALSE(FindEntry(dir + u"missing.txt"));
  EXPECT_FALSE(FindEntry(IncludeTrailingDelimiter(folder)));
}

TEST_F(WindowsFileSystem, EnumerationListsEntriesWithoutTheDotEntries) {
  Make("a.txt");
  MakeFolder("sub");
  EXPECT_EQ(Names(Native(dir_.path())), (std::set<std::u16string>{u"a.txt", u"sub"}));
  EXPECT_EQ(Names(IncludeTrailingDelimiter(Native(dir_.path()))),
            (std::set<std::u16string>{u"a.txt", u"sub"}));
  // A folder that can't be read is reported as a failure, so it can't be mistaken for an empty
  // one.
  EXPECT_FALSE(
      EnumerateFolder(Native(dir_ / "missing"), [](const DirectoryEntry&) { return true; }));
}

// Written over the file itself, which keeps its identity and attributes.
TEST_F(WindowsFileSystem, ContentsAreReplacedWholeAndPatchedInPlace) {
  // Longer than the new contents, so any old bytes left at the end would show.
  const std::u16string file = Make("photo.jpg", "old contents");
  ASSERT_TRUE(SetFileAttributes(file, kAttrHidden | kAttrSystem));
  const auto before = FindEntry(file);
  ASSERT_TRUE(before);
  ASSERT_TRUE(ReplaceFileContents(file, {'n', 'e', 'w'}));
  EXPECT_EQ(ReadWholeFile(file), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(AttributesOf(file) & (kAttrHidden | kAttrSystem), kAttrHidden | kAttrSystem);
  // The same identity means the file was written in place and not exchanged for a new one; the
  // listing below also shows that no helper file remains.
  EXPECT_EQ(FindEntry(file)->identity, before->identity);
  ASSERT_TRUE(SetFileAttributes(file, 0));
  EXPECT_EQ(Names(Native(dir_.path())), std::set<std::u16string>{u"photo.jpg"});

  // Offsets count from 0: byte 1 of "new" is replaced, giving "now", and the length stays.
  ASSERT_TRUE(PatchFileBytes(file, 1, {'o'}));
  EXPECT_EQ(ReadWholeFile(file), (std::vector<std::uint8_t>{'n', 'o', 'w'}));
  EXPECT_FALSE(ReadWholeFile(Native(dir_ / "missing")));
  // Replacing needs an existing file and does not create one.
  EXPECT_FALSE(ReplaceFileContents(Native(dir_ / "missing"), {'x'}));
}

TEST_F(WindowsFileSystem, VolumeNamesItsFileSystem) {
  // The drive part is the letter and its colon, without a delimiter; the name must come out the
  // same with one added.
  const std::u16string drive = DrivePart(Native(dir_.path()));
  ASSERT_EQ(drive.size(), 2u);
  EXPECT_FALSE(FileSystemName(drive).empty());
  EXPECT_EQ(FileSystemName(drive), FileSystemName(drive + u"\\"));
  EXPECT_TRUE(FileSystemName(u"\\\\no-such-server\\share").empty());
}

// The identity a listing gives (file ids of the folder's handle) is the one the item's own handle
// gives, so that every write can check it; an entry put in the item's place is refused.
TEST_F(WindowsFileSystem, WritesRefuseAnEntryReplacedSinceItWasListed) {
  Make("a.txt", "first");
  auto folder = Folder::Open(Native(dir_.path()));
  ASSERT_TRUE(folder.ok()) << folder.error().message();
  std::optional<DirectoryEntry> listed;
  ASSERT_TRUE(folder
                  ->List([&](const DirectoryEntry& entry) {
                    if (entry.name == u"a.txt") listed = entry;
                    return true;
                  })
                  .ok());
  ASSERT_TRUE(listed.has_value());
  const auto described = folder->Describe(u"a.txt");
  ASSERT_TRUE(described.ok());
  EXPECT_EQ(described->identity, listed->identity);
  // Two empty identities would also be equal, so this makes the comparison above mean something.
  EXPECT_NE(listed->identity, FileIdentity{});
  // The write succeeds while the item is in place, so the refusals below come from the exchange
  // and not from the arguments.
  ASSERT_TRUE(folder->SetTimes(*listed, {std::nullopt, std::nullopt, 129654834710000000}).ok());

  Make("b.txt", "second");
  // The rename replaces a.txt, so the name is the same but the file behind it is the one created
  // as b.txt. The listed entry still carries the old identity.
  std::filesystem::rename(dir_ / "b.txt", dir_ / "a.txt");
  EXPECT_EQ(folder->SetTimes(*listed, {std::nullopt, std::nullopt, 129654834710000000}).error(),
            FileError::ItemReplaced);
  EXPECT_EQ(folder->SetAttributes(*listed, kAttrHidden).error(), FileError::ItemReplaced);
  EXPECT_EQ(folder->OpenFile(*listed, FileAccess::ReadWrite).error(), FileError::ItemReplaced);
  EXPECT_EQ(folder->Rename(*listed, u"A.TXT").error(), FileError::ItemReplaced);
  // The refused call must not have touched the new file either.
  EXPECT_EQ(AttributesOf(Native(dir_ / "a.txt")) & kAttrHidden, 0u);
}

// A write the system refuses says so: the item is held open for writing by another handle, and
// items are opened for their writes with read sharing only.
TEST_F(WindowsFileSystem, ARefusedWriteFailsWithTheSystemsReason) {
  Make("held.txt");
  auto folder = Folder::Open(Native(dir_.path()));
  ASSERT_TRUE(folder.ok());
  const auto entry = folder->Describe(u"held.txt");
  ASSERT_TRUE(entry.ok());
  // This handle has to stay open until the end of the test; if it were closed earlier, the write
  // below would no longer be refused.
  const auto holder = folder->OpenFile(*entry, FileAccess::ReadWrite);
  ASSERT_TRUE(holder.ok()) << holder.error().message();
  const Status refused = folder->SetTimes(*entry, {std::nullopt, std::nullopt, 129654834710000000});
  EXPECT_EQ(refused.error().value(), 32)
      << "ERROR_SHARING_VIOLATION: " << refused.error().message();
}

}  // namespace
}  // namespace stampwise::platform
