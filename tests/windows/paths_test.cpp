/*
 * Checks how Windows paths are split, recognised as roots, made absolute and given or stripped of
 * a trailing delimiter. Most tests walk a table of paths with the expected results, and none of
 * them creates a file, so the paths need not exist. Both slashes count as delimiters, and a share
 * such as \\server\share plays the part of a drive. The failure text narrows each path character
 * by character, which is lossless only while the table paths stay ASCII.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "shell/selection_text_builder.h"

namespace stampwise::platform {
namespace {

using stampwise::AbsolutePath;

// In each row directory and name joined give back the path. The extension is the tail of the name,
// and the drive is the start of the path or empty.
struct SplitCase {
  std::u16string path;
  std::u16string directory;
  std::u16string name;
  std::u16string extension;
  std::u16string drive;
};

TEST(WindowsPaths, SplitAtTheLastDelimiterOrDriveColon) {
  const SplitCase cases[] = {
      {u"C:\\Photos\\a.jpg", u"C:\\Photos\\", u"a.jpg", u".jpg", u"C:"},
      {u"C:\\Photos\\", u"C:\\Photos\\", u"", u"", u"C:"},
      {u"C:\\", u"C:\\", u"", u"", u"C:"},
      {u"C:", u"C:", u"", u"", u"C:"},
      {u"C:a.txt", u"C:", u"a.txt", u".txt", u"C:"},
      {u"C:/Photos/a.b.jpeg", u"C:/Photos/", u"a.b.jpeg", u".jpeg", u"C:"},
      {u"C:\\dotted.dir\\noext", u"C:\\dotted.dir\\", u"noext", u"", u"C:"},
      {u"C:\\x\\.hidden", u"C:\\x\\", u".hidden", u".hidden", u"C:"},
      {u"\\\\server\\share\\dir\\f.txt", u"\\\\server\\share\\dir\\", u"f.txt", u".txt",
       u"\\\\server\\share"},
      {u"\\\\server\\share", u"\\\\server\\", u"share", u"", u"\\\\server\\share"},
      {u"\\\\server\\", u"\\\\server\\", u"", u"", u""},
      {u"//server/share/f", u"//server/share/", u"f", u"", u"//server/share"},
      {u"relative\\f.txt", u"relative\\", u"f.txt", u".txt", u""},
      {u"f.txt", u"", u"f.txt", u".txt", u""},
      {u"", u"", u"", u"", u""},
  };
  for (const SplitCase& c : cases) {
    const std::string shown(c.path.begin(), c.path.end());
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << shown;
    EXPECT_EQ(NamePart(c.path), c.name) << shown;
    EXPECT_EQ(ExtensionPart(c.path), c.extension) << shown;
    EXPECT_EQ(DrivePart(c.path), c.drive) << shown;
  }
}

TEST(WindowsPaths, DriveRootsAreTheDrivesAndTheSharesOnly) {
  // A root counts with or without its trailing delimiter. A server without a share is no root, and
  // neither is an empty path.
  const struct {
    std::u16string path;
    bool root;
  } cases[] = {
      {u"C:\\", true},
      {u"C:", true},
      {u"c:/", true},
      {u"\\", true},
      {u"\\\\server\\share", true},
      {u"\\\\server\\share\\", true},
      {u"C:\\Photos", false},
      {u"C:\\Photos\\", false},
      {u"C:\\\\", true},  // Windows reads the doubled delimiter as one
      {u"\\\\server\\share\\dir", false},
      {u"\\\\server\\share\\dir\\", false},
      {u"\\\\server", false},
      {u"Photos", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDriveRoot(c.path), c.root) << std::string(c.path.begin(), c.path.end());
  }
}

TEST(WindowsPaths, RootsBeginAbsolutePathsOnly) {
  // A root comes back with a trailing delimiter even where the path has none: C: gives C:\, while
  // C:/Photos keeps its own slash. An empty result marks a path with no root, and C:relative is
  // one, since Windows resolves it against the current folder of that drive.
  const struct {
    std::u16string path;
    std::u16string root;
  } cases[] = {
      {u"C:\\Photos\\a.jpg", u"C:\\"},
      {u"C:/Photos", u"C:/"},
      {u"C:", u"C:\\"},
      {u"\\\\server\\share\\dir", u"\\\\server\\share\\"},
      {u"\\\\server\\share", u"\\\\server\\share\\"},
      {u"C:relative", u""},
      {u"\\on-the-current-drive", u"\\"},
      {u"\\\\server", u""},
      {u"relative\\a.jpg", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RootPart(c.path), c.root) << std::string(c.path.begin(), c.path.end());
  }
}

TEST(WindowsPaths, CommandLinePathsAreMadeAbsoluteBelowTheirRoot) {
  const struct {
    std::u16string path;
    std::u16string absolute;
  } cases[] = {
      {u"a.jpg", u"C:\\work\\a.jpg"},
      {u".\\d\\.\\e\\", u"C:\\work\\d\\e"},
      {u"sub/a.jpg", u"C:\\work\\sub\\a.jpg"},
      {u"D:\\x\\\\y\\", u"D:\\x\\y"},
      {u"D:\\", u"D:\\"},
      {u"D:", u"D:\\"},
      {u"\\\\server\\share\\f", u"\\\\server\\share\\f"},
      {u"\\\\server\\share", u"\\\\server\\share\\"},
      {u"\\x\\y", u"\\x\\y"},      // the system finds it on the current drive
      {u"C:x", u"C:\\work\\C:x"},  // no such name: refused as missing, never guessed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AbsolutePath(c.path, u"C:\\work"), c.absolute)
        << std::string(c.path.begin(), c.path.end());
  }
}

TEST(WindowsPaths, TrailingDelimiterIsAddedOnceAndRemovedOnce) {
  EXPECT_EQ(PathDelimiter(), u'\\');
  EXPECT_EQ(IncludeTrailingDelimiter(u"C:\\Photos"), u"C:\\Photos\\");
  EXPECT_EQ(IncludeTrailingDelimiter(u"C:\\Photos\\"), u"C:\\Photos\\");
  EXPECT_EQ(IncludeTrailingDelimiter(u"C:/Photos/"), u"C:/Photos/");
  EXPECT_EQ(IncludeTrailingDelimiter(u"C:"), u"C:\\");
  EXPECT_EQ(ExcludeTrailingDelimiter(u"C:\\Photos\\"), u"C:\\Photos");
  EXPECT_EQ(ExcludeTrailingDelimiter(u"C:\\Photos"), u"C:\\Photos");
  // A root is not spared, so the result no longer names the root until the delimiter is added
  // again.
  EXPECT_EQ(ExcludeTrailingDelimiter(u"C:\\"), u"C:");
}

}  // namespace
}  // namespace stampwise::platform
