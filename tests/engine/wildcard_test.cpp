/*
 * Tests MatchesMask, which compares a whole text with a pattern of literals, "*", "?" and
 * bracketed sets. Most tests are tables of text, pattern and expected answer that ExpectAll runs
 * through. The last two cover what a table cannot show: long texts that force much backtracking,
 * and malformed patterns, which raise EInvalidPattern instead of giving an answer.
 */
#include "engine/wildcard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace stampwise {
namespace {

struct MatchCase {
  std::u16string text;
  std::u16string pattern;
  bool matches;
};

// Taking the array by reference lets N be deduced, so a table can grow without a count to
// maintain.
template <std::size_t N>
void ExpectAll(const MatchCase (&cases)[N]) {
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchesMask(c.text, c.pattern), c.matches)
        << ToUtf8(c.text) << " against " << ToUtf8(c.pattern);
  }
}

TEST(MatchesMask, MatchesWholePaths) {
  const MatchCase cases[] = {
      {u"C:\\Temp\\a.tmp", u"C:\\Temp\\*.tmp", true},
      {u"C:\\Temp\\B.TMP", u"C:\\Temp\\*.tmp", true},
      {u"C:\\Temp\\sub\\c.tmp", u"C:\\Temp\\*.tmp", true},  // "*" runs over delimiters
      {u"C:\\Data\\a.tmp", u"C:\\Temp\\*.tmp", false},
      {u"C:\\Temp\\a.tmp", u"*.tmp", true},
      {u"C:\\Temp\\a.tmp", u"a.tmp", false},  // the pattern must cover the whole path
      {u"C:\\Temp\\a.tmp.bak", u"*.tmp", false},
      {u"abc", u"abc", true},
      {u"abcd", u"abc", false},
      {u"ab", u"abc", false},
      {u"", u"", true},
      {u"", u"*", true},
      {u"", u"?", false},
      {u"a", u"", false},
  };
  ExpectAll(cases);
}

// "@" and "`" differ by 0x20 just as "A" and "a" do, and so do "[" and "{". Folding by that bit
// without checking the range would make the last row match.
TEST(MatchesMask, FoldsOnlyTheLettersAToZ) {
  const MatchCase cases[] = {
      {u"ABCXYZ", u"abcxyz", true},  {u"abcxyz", u"ABCXYZ", true},
      {u"\u00C9", u"\u00E9", false},  // É and é
      {u"\u00E4", u"\u00C4", false},  // ä and Ä
      {u"@[", u"`{", false},          // neighbours of the letters in the code table
  };
  ExpectAll(cases);
}

TEST(MatchesMask, QuestionMarkTakesOneCharacterAndNothingAfterAStar) {
  const MatchCase cases[] = {
      {u"abc", u"a?c", true},          {u"ac", u"a?c", false},
      {u"ab", u"a?b", false},          {u"ab", u"a*?b", true},  // a*?b matches what a*b matches
      {u"axyb", u"a*?b", true},        {u"a", u"a*?", true},
      {u"ab", u"a*??b", false},  // only the first "?" follows the "*"
      {u"axb", u"a*??b", true},        {u"ab", u"a**?b", true},
      {u"a\U0001F600b", u"a?b", true},  // a surrogate pair is one character
      {u"\U0001F600", u"*?", true},
  };
  ExpectAll(cases);
}

// Letter case is ignored inside sets as well, for single characters and for ranges. A "-" at
// either end of a set stands for itself, and so does a "!" that is not first.
TEST(MatchesMask, SetsListCharactersRangesAndExclusions) {
  const MatchCase cases[] = {
      {u"b", u"[abc]", true},
      {u"d", u"[abc]", false},
      {u"B", u"[abc]", true},
      {u"m", u"[a-z]", true},
      {u"M", u"[a-z]", true},
      {u"m", u"[A-Z]", true},
      {u"5", u"[0-9]", true},
      {u"5", u"[!0-9]", false},
      {u"x", u"[!0-9]", true},
      {u"-", u"[a-]", true},
      {u"-", u"[-a]", true},
      {u"[", u"[[]", true},
      {u"!", u"[a!]", true},
      {u"a]", u"a]", true},
      {u"\u00E9", u"[\u00E9]", true},   // é has a code below 256
      {u"\u0100", u"[\u0100]", false},  // characters above 255 are never in a set
      {u"\u20AC", u"[!a]", true},       // so an exclusion lets them through
      {u"\u20AC", u"[\u0020-\uFFFF]", false},
      {u"photo_07.jpg", u"photo_[0-9][0-9].jpg", true},
      {u"photo_7a.jpg", u"photo_[0-9][0-9].jpg", false},
  };
  ExpectAll(cases);
}

// No time is measured. Trying every way to share 20000 letters among the stars would simply never
// finish, so going back to the latest "*" alone must be enough.
TEST(MatchesMask, BacktrackingStaysLinearPerRestart) {
  const std::u16string many_a(20000, u'a');
  EXPECT_FALSE(MatchesMask(many_a, u"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(MatchesMask(many_a + u"b", u"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(MatchesMask, RaisesForMalformedPatternsWhateverTheText) {
  std::u16string thirty;
  for (int i = 0; i < 30; ++i) thirty += u"*a";
  // Thirty runs of "*" are the most a pattern may have. Each takes nothing here, leaving thirty
  // letters for thirty letters.
  EXPECT_TRUE(MatchesMask(std::u16string(30, u'a'), thirty));
  std::u16string thirty_runs;  // runs of "*" count once each
  for (int i = 0; i < 30; ++i) thirty_runs += u"**a";
  EXPECT_TRUE(MatchesMask(std::u16string(30, u'a'), thirty_runs));

  // The last entry adds a 31st "*" and so passes the limit. "a[]b", "[!]" and "[]]" show that a
  // set may not be empty and that a "]" cannot be its first member.
  const std::u16string malformed[] = {u"[abc",        u"a[]b", u"[!]",
                                      u"C:\\Temp\\[", u"[]]",  thirty + u"*"};
  for (const std::u16string& pattern : malformed) {
    // "zzz" already differs from "C:\Temp\[" at the first character, yet the error must still
    // come: a bad pattern may not go unnoticed because of the text it meets.
    EXPECT_THROW(MatchesMask(u"zzz", pattern), EInvalidPattern) << ToUtf8(pattern);
  }
  try {
    MatchesMask(u"x", u"*.[jpg");
    ADD_FAILURE() << "no error raised";
  } catch (const EInvalidPattern& error) {
    EXPECT_EQ(error.Pattern(), u"*.[jpg");
    EXPECT_STREQ(error.what(), "'*.[jpg' is not a valid name pattern");
  }
}

}  // namespace
}  // namespace stampwise
