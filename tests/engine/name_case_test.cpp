/*
 * Checks how the case of file and folder names is changed. CapitalizeWords is tested on bare text,
 * ApplyNameCase on full paths, where a numeric code picks the change and the part of the name it
 * touches. InFolder puts the same folder before the name and before the expected result, so a
 * change to anything but the last part of the path fails the row.
 */
#include "engine/name_case.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/text.h"

namespace stampwise {
namespace {

// A folder whose own spelling, periods included, must never change.
std::u16string InFolder(std::u16string_view name) {
  // The delimiter comes from the platform, so the same rows serve wherever the tests run.
  const std::u16string delimiter(1, platform::PathDelimiter());
  return delimiter + u"Some.Dir" + delimiter + u"sub Folder.X" + delimiter + std::u16string(name);
}

// A word gets a capital first and small letters after it. White space at the start is dropped, so
// text of spaces alone becomes empty, while double spaces further in stay. skip_first leaves the
// first character alone and begins the word at the second, which turns ".gz" into ".Gz" and keeps
// "a" as it is.
TEST(CapitalizeWords, OnlySpacesSeparateWords) {
  struct Case {
    std::u16string text;
    bool skip_first;
    std::u16string expected;
  } cases[] = {
      {u"hello world", false, u"Hello World"},
      {u"HELLO WORLD", false, u"Hello World"},
      {u"hello  world", false, u"Hello  World"},
      {u"  hello", false, u"Hello"},
      {u"\t\n x y", false, u"X Y"},
      {u"hello-world_again.now", false, u"Hello-world_again.now"},
      {u"x\ty", false, u"X\ty"},
      {u"2017 pictures", false, u"2017 Pictures"},
      {u".gz", true, u".Gz"},
      {u".TAR GZ", true, u".Tar Gz"},
      {u"a", true, u"a"},
      {u"", false, u""},
      {u"   ", false, u""},
      {u"\u00E9LAN VITAL", false, u"\u00C9lan Vital"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CapitalizeWords(c.text, c.skip_first), c.expected) << ToUtf8(c.text);
  }
}

// Codes 30, 33 and 36 change the part before the last period, 34 and 37 the extension, and 32, 35
// and 38 both. With 37, archive.tar.gz becomes archive.tar.Gz, as only the last period starts the
// extension. Codes 0 and 39 change nothing.
TEST(ApplyNameCase, FilesByEveryCode) {
  struct Case {
    std::u16string name;
    std::int32_t code;
    std::u16string expected;
  } cases[] = {
      {u"my holiday photo.JPG", 0, u"my holiday photo.JPG"},
      {u"my holiday photo.JPG", 30, u"MY HOLIDAY PHOTO.JPG"},
      {u"my holiday photo.JPG", 31, u"my holiday photo.JPG"},
      {u"my holiday photo.JPG", 32, u"MY HOLIDAY PHOTO.JPG"},
      {u"my holiday photo.JPG", 33, u"my holiday photo.JPG"},
      {u"my holiday photo.JPG", 34, u"my holiday photo.jpg"},
      {u"my holiday photo.JPG", 35, u"my holiday photo.jpg"},
      {u"my holiday photo.JPG", 36, u"My Holiday Photo.JPG"},
      {u"my holiday photo.JPG", 37, u"my holiday photo.Jpg"},
      {u"my holiday photo.JPG", 38, u"My Holiday Photo.Jpg"},
      {u"my holiday photo.JPG", 39, u"my holiday photo.JPG"},
      {u"archive.tar.gz", 32, u"ARCHIVE.TAR.GZ"},
      {u"archive.tar.gz", 37, u"archive.tar.Gz"},
      {u"Archive.Tar.GZ", 35, u"archive.tar.gz"},
      {u".htaccess", 30, u".htaccess"},  // all of it is extension
      {u".htaccess", 32, u".HTACCESS"},
      {u".htaccess", 36, u".htaccess"},
      {u".htaccess", 38, u".Htaccess"},
      {u"README", 31, u"README"},
      {u"README", 33, u"readme"},
      {u"trailing.", 32, u"TRAILING."},
      {u"  two spaces.txt", 36, u"Two Spaces.txt"},  // no longer the same name but for case
      {u"\u00E9t\u00E9.txt", 30, u"\u00C9T\u00C9.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyNameCase(InFolder(c.name), c.code, true), InFolder(c.expected))
        << ToUtf8(c.name) << " code " << c.code;
  }
}

// A period does not split a folder's name, so 36 gives "My.pictures 2017" with a small p. Only 30,
// 33 and 36 act on folders; 32, which raises a whole file name, leaves them alone.
TEST(ApplyNameCase, FoldersAreOneWordAndOfferOnlyWholeNameCodes) {
  struct Case {
    std::int32_t code;
    std::u16string expected;
  } cases[] = {
      {0, u"my.pictures 2017"},  {30, u"MY.PICTURES 2017"}, {31, u"my.pictures 2017"},
      {32, u"my.pictures 2017"}, {33, u"my.pictures 2017"}, {34, u"my.pictures 2017"},
      {35, u"my.pictures 2017"}, {36, u"My.pictures 2017"}, {37, u"my.pictures 2017"},
      {38, u"my.pictures 2017"}, {17, u"my.pictures 2017"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyNameCase(InFolder(u"my.pictures 2017"), c.code, false), InFolder(c.expected))
        << "code " << c.code;
  }
  // The name in the table is in small letters already and cannot show code 33 at work, so this one
  // is in capitals.
  EXPECT_EQ(ApplyNameCase(InFolder(u"MY.PICTURES"), 33, false), InFolder(u"my.pictures"));
}

}  // namespace
}  // namespace stampwise
