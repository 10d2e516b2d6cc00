/*
 * Checks the hidden list as plain text, without touching a disk: edits map one string to another,
 * and parsing maps a string to its names. Both rest on the same rule, that only '\n' separates
 * names.
 */
#include "platform/posix/hidden_list.h"

#include <gtest/gtest.h>

#include <string>

namespace stampwise::platform::posix {
namespace {

using Kind = HiddenListEdit::Kind;

// The text must match byte for byte, including whether the last line has an end; what labels a
// failure.
struct EditCase {
  const char* what;
  std::string before;
  HiddenListEdit edit;
  std::string after;
};

// GIO takes every line, split at '\n', as a name exactly: a line in another spelling (a
// carriage return, a space) belongs to another name and stays.
TEST(HiddenListTest, EditsTouchOnlyTheLinesOfTheirName) {
  // The second name in an edit is used by the rename alone and stays empty for the others.
  const EditCase cases[] = {
      {"add to nothing", "", {Kind::Add, "a.txt", {}}, "a.txt\n"},
      {"add after a last line without its end", "x", {Kind::Add, "a.txt", {}}, "x\na.txt\n"},
      {"add what is listed", "x\na.txt\ny\n", {Kind::Add, "a.txt", {}}, "x\na.txt\ny\n"},
      {"remove every line of the name",
       "x\na.txt\ny\na.txt\n",
       {Kind::Remove, "a.txt", {}},
       "x\ny\n"},
      {"remove keeps other spellings",
       "a.txt\r\n a.txt\nA.TXT\n",
       {Kind::Remove, "a.txt", {}},
       "a.txt\r\n a.txt\nA.TXT\n"},
      {"remove a last line without its end", "x\na.txt", {Kind::Remove, "a.txt", {}}, "x\n"},
      {"remove what is not listed", "x\n\n#y", {Kind::Remove, "a.txt", {}}, "x\n\n#y"},
      {"rename in place",
       "x\nphoto.jpg\ny",
       {Kind::Rename, "photo.jpg", "PHOTO.JPG"},
       "x\nPHOTO.JPG\ny"},
  };
  for (const EditCase& c : cases) {
    EXPECT_EQ(EditHiddenList(c.before, c.edit), c.after) << c.what;
  }
}

TEST(HiddenListTest, NamesAreTheWholeLines) {
  // The empty line yields no name, while the last line counts without its '\n'.
  const HiddenNames names = ParseHiddenList("a.txt\r\n b\n\nc d\nlast");
  EXPECT_EQ(names, (HiddenNames{"a.txt\r", " b", "c d", "last"}));
  // Written to the list, this would read back as two names.
  EXPECT_FALSE(IsListableName("two\nlines"));
  EXPECT_FALSE(IsListableName(""));
  EXPECT_TRUE(IsListableName("caf\xc3\xa9 \r"));
}

}  // namespace
}  // namespace stampwise::platform::posix
