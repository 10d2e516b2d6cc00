/*
 * Pins down the conversions between UTF-8 and UTF-16 and two ASCII helpers against bytes and code
 * units written out by hand. Malformed input is not an error here: it becomes U+FFFD, and the
 * expected texts fix how many of them a bad sequence yields.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace stampwise {
namespace {

struct Utf8Case {
  const char* what;
  std::string bytes;
  std::u16string text;
};

TEST(Utf8, DecodesValidTextAndReplacesEachInvalidSequence) {
  // A valid start cut short gives one U+FFFD for its bytes together, as E2 82 before "A". E0 80 AF
  // gives three, since 80 may not follow E0 and neither rest byte can start a character. Literals
  // are split where a following letter would be read as another hex digit.
  const Utf8Case cases[] = {
      {"ascii", "Photo 1.jpg", u"Photo 1.jpg"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xB7",
       u"\u00E9\u20AC\U0001F4F7"},
      {"overlong slash",
       "a\xC0\xAF"
       "b",
       u"a\uFFFD\uFFFDb"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated sequence then ascii",
       "\xE2\x82"
       "A",
       u"\uFFFDA"},
      {"truncated at the end", "x\xF0\x9F\x93", u"x\uFFFD"},
      {"lone continuation", "\x80", u"\uFFFD"},
      {"bytes never used", "\xFE\xFF", u"\uFFFD\uFFFD"},
      {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(FromUtf8(c.bytes), c.text) << c.what;
  }
}

TEST(Utf8, EncodesPairsAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(ToUtf8(u"\u00E9\U0001F4F7"), "\xC3\xA9\xF0\x9F\x93\xB7");
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::u16string({u'\xDCFF', u'a'})),
            "\xEF\xBF\xBD"
            "a");
  // The first high surrogate is replaced alone; the second must stay available to pair with the
  // low one.
  EXPECT_EQ(ToUtf8(std::u16string({u'\xD83D', u'\xD83D', u'\xDCF7'})),
            "\xEF\xBF\xBD\xF0\x9F\x93\xB7");
}

TEST(Utf8, RoundTripsEveryPlane) {
  // Takes the edges of the encoded lengths: 07FF is the last two-byte character, 0800 and FFFF
  // bound three bytes, and 10000 and 10FFFF bound four.
  const std::u16string text = u"\u0041\u07FF\u0800\uFFFF\U00010000\U0010FFFF";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
}

TEST(AsciiText, WidensAsciiAndLowersOnlyAsciiLetters) {
  EXPECT_EQ(AsciiToU16("MSG_GLLogFail"), u"MSG_GLLogFail");
  EXPECT_EQ(AsciiToU16("a\xC3"), u"a\uFFFD");
  // The signs @ and [ sit just outside A to Z, so they catch a range that is off by one.
  EXPECT_EQ(AsciiLower(u"File Settings \u00C4Z@["), u"file settings \u00C4z@[");
}

}  // namespace
}  // namespace stampwise
