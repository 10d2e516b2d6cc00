#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/paths.h"
#include "posix_test_support.h"
#include "support/path_calls.h"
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

// A NUL inside a path would end it early at the system call and name the item before it;
// such a path names nothing, and the item before the NUL stays as it was.
TEST(EmbeddedNul, PathWithANulNamesNothing) {
  const testing::TempDir dir;
  testing::WriteFile(dir / "photo.jpg", "contents");
  const std::u16string real = testing::U16(dir / "photo.jpg");
  const std::u16string cut = real + std::u16string(1, u'\0') + u".bak";
  const std::u16string cut_upper = testing::U16(dir / "PHOTO.JPG") + std::u16string(1, u'\0');

  EXPECT_FALSE(FindEntry(cut).has_value());
  EXPECT_FALSE(EnumerateFolder(testing::U16(dir.path()) + std::u16string(1, u'\0'),
                               [](const DirectoryEntry&) { return true; }));
  EXPECT_EQ(FileSystemName(u"/" + std::u16string(1, u'\0')), u"");
  EXPECT_EQ(DrivePart(cut), u"");
  EXPECT_EQ(OpenItemHandle(cut), nullptr);
  EXPECT_FALSE(SetFileAttributes(cut, kAttrReadOnly));
  EXPECT_FALSE(RenameItem(real, cut_upper));
  EXPECT_FALSE(ReadWholeFile(cut).has_value());
  EXPECT_FALSE(ReplaceFileContents(cut, testing::Bytes("new")));
  EXPECT_FALSE(PatchFileBytes(cut, 0, testing::Bytes("X")));

  EXPECT_EQ(testing::ReadFile(dir / "photo.jpg"), "contents");
  EXPECT_EQ(FindEntry(real)->attributes & kAttrReadOnly, 0u);
}

}  // namespace
}  // namespace stampwise::platform
