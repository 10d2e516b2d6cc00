/*
 * Checks upper and lower case mapping of UTF-16 text. The mapping keeps the length, so a letter
 * whose full mapping would grow stays as it is, and so do lone surrogates.
 */
#include "platform/case_mapping.h"

#include <gtest/gtest.h>

namespace stampwise::platform {
namespace {

// Both strings are tested in both directions, so a row must hold letters that map back to each
// other.
struct CaseCase {
  const char* what;
  std::u16string lower;
  std::u16string upper;
};

TEST(CaseMapping, MapsUnicodeLettersOneToOne) {
  const CaseCase cases[] = {
      {"ascii", u"report 2026.txt", u"REPORT 2026.TXT"},
      {"latin-1", u"\u00E4\u00F6\u00FC\u00E9", u"\u00C4\u00D6\u00DC\u00C9"},
      {"greek", u"\u03B1\u03B2\u03B3", u"\u0391\u0392\u0393"},
      {"cyrillic", u"\u0444\u043E\u0442\u043E", u"\u0424\u041E\u0422\u041E"},
      {"outside the basic plane", u"\U00010428", u"\U00010400"},
      {"no case", u"\u65E5\u672C 123 -_", u"\u65E5\u672C 123 -_"},
  };
  for (const CaseCase& c : cases) {
    EXPECT_EQ(ToUpperCase(c.lower), c.upper) << c.what;
    EXPECT_EQ(ToLowerCase(c.upper), c.lower) << c.what;
  }
}

TEST(CaseMapping, KeepsLengthWhereFullMappingWouldGrow) {
  // A name keeps its length: sharp s has no single upper-case letter.
  EXPECT_EQ(ToUpperCase(u"stra\u00DFe"), u"STRA\u00DFE");
  // Dotless i is tested one way only: its capital is plain I, which does not lead back to it.
  EXPECT_EQ(ToUpperCase(u"\u0131"), u"I");
}

TEST(CaseMapping, LeavesUnpairedSurrogatesAlone) {
  const std::u16string broken = {u'a', u'\xDC80', u'b', u'\xD801'};
  EXPECT_EQ(ToUpperCase(broken), std::u16string({u'A', u'\xDC80', u'B', u'\xD801'}));
}

}  // namespace
}  // namespace stampwise::platform
