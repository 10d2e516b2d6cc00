/*
 * Covers the splitting of POSIX paths into parts, the handling of trailing delimiters, and the
 * search for the mount point that holds a path. The first tests work on strings alone. The
 * DrivePart test mounts a small tmpfs and checks that answers change when it goes away.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "platform/posix/mount_table.h"
#include "platform/text.h"
#include "posix_test_support.h"
#include "support/temp_dir.h"

namespace stampwise::platform {
namespace {

// One path with the three parts expected of it. The extension is also the tail of the name, so the
// parts overlap.
struct SplitCase {
  std::u16string path;
  std::u16string directory;
  std::u16string name;
  std::u16string extension;
};

TEST(Paths, SplitAtTheLastDelimiterAndTheLastPeriodOfTheName) {
  // A period counts only within the name, so ann.d/README has no extension. A leading period
  // counts like any other, which makes .profile its own extension, and a final period gives an
  // extension of just that period.
  const SplitCase cases[] = {
      {u"/home/ann/photo.jpg", u"/home/ann/", u"photo.jpg", u".jpg"},
      {u"/home/ann/archive.tar.gz", u"/home/ann/", u"archive.tar.gz", u".gz"},
      {u"/home/ann.d/README", u"/home/ann.d/", u"README", u""},
      {u"/home/ann/.profile", u"/home/ann/", u".profile", u".profile"},
      {u"/home/ann/name.", u"/home/ann/", u"name.", u"."},
      {u"/home/ann/", u"/home/ann/", u"", u""},
      {u"/", u"/", u"", u""},
      {u"photo.jpg", u"", u"photo.jpg", u".jpg"},
      {u"", u"", u"", u""},
  };
  for (const SplitCase& c : cases) {
    const std::string shown = PathToNative(c.path);
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << shown;
    EXPECT_EQ(NamePart(c.path), c.name) << shown;
    EXPECT_EQ(ExtensionPart(c.path), c.extension) << shown;
  }
}

TEST(Paths, TrailingDelimiterAndRoot) {
  EXPECT_EQ(PathDelimiter(), u'/');
  EXPECT_TRUE(IsPathDelimiter(u'/'));
  EXPECT_FALSE(IsPathDelimiter(u'\\'));
  EXPECT_EQ(IncludeTrailingDelimiter(u"/home"), u"/home/");
  EXPECT_EQ(IncludeTrailingDelimiter(u"/home/"), u"/home/");
  // An empty path becomes the root here, while the root itself keeps its delimiter below, since
  // removing it would leave an empty path.
  EXPECT_EQ(IncludeTrailingDelimiter(u""), u"/");
  EXPECT_EQ(ExcludeTrailingDelimiter(u"/home/"), u"/home");
  EXPECT_EQ(ExcludeTrailingDelimiter(u"/home"), u"/home");
  EXPECT_EQ(ExcludeTrailingDelimiter(u"/"), u"/");
  EXPECT_TRUE(IsDriveRoot(u"/"));
  EXPECT_FALSE(IsDriveRoot(u"/home"));
  EXPECT_FALSE(IsDriveRoot(u"/home/"));
  EXPECT_FALSE(IsDriveRoot(u""));
}

TEST(MountTable, DecodesTheOctalEscapesOfMountinfo) {
  // An escape is a backslash and three octal digits: 040 is 32, a space, and 134 is 92, a
  // backslash. With too few digits, as in \04, or with 9 or 8 among them, the text stays as it is.
  EXPECT_EQ(posix::DecodeMountField("/mnt/my\\040disk"), "/mnt/my disk");
  EXPECT_EQ(posix::DecodeMountField("/a\\011b\\012c\\134d"), "/a\tb\nc\\d");
  EXPECT_EQ(posix::DecodeMountField("/trailing\\04"), "/trailing\\04");
  EXPECT_EQ(posix::DecodeMountField("/not\\989octal"), "/not\\989octal");
}

TEST(DrivePart, IsTheMountPointHoldingThePathAndFollowsMounts) {
  EXPECT_EQ(DrivePart(u"/"), u"/");
  EXPECT_EQ(DrivePart(u"relative/path"), u"");
  const testing::TempDir dir;
  const auto mount_point = dir / "my disk";
  testing::ScratchMount scratch(mount_point, "tmpfs", "size=64k");
  if (!scratch.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::u16string point = testing::U16(mount_point);
  EXPECT_EQ(DrivePart(point), point);
  EXPECT_EQ(DrivePart(point + u"/photo.jpg"), point);
  EXPECT_EQ(DrivePart(point + u"/sub/dir/"), point);
  // Only whole components match: a sibling that shares the prefix is not on the volume.
  EXPECT_NE(DrivePart(point + u"2/photo.jpg"), point);
  scratch.Unmount();
  // The same path gives another answer once the volume is unmounted, so a mount point found
  // earlier must not be reused blindly.
  EXPECT_NE(DrivePart(point + u"/photo.jpg"), point);
}

}  // namespace
}  // namespace stampwise::platform
