/*
 * Checks how a window position is written as text, read back and applied to a window. The four
 * numbers are top, left, width and height, in that order. Parsing turns whatever it cannot use
 * into 0, and restoring takes 0 as nothing stored, so damaged text falls back to the window's own
 * values part by part.
 */
#include "model/placement.h"

#include <gtest/gtest.h>

namespace stampwise {
namespace {

// Formatting keeps a negative number, though parsing the same text would give 0 for it.
TEST(FormatPlacement, FourDecimalsSeparatedByCommas) {
  EXPECT_EQ(FormatPlacement(10, 20, 0, 0), u"10,20,0,0");
  EXPECT_EQ(FormatPlacement(-5, 1920, 640, 480), u"-5,1920,640,480");
}

struct ParseCase {
  const char* name;
  const char16_t* text;
  Placement expected;
};

class ParsePlacementRules : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsePlacementRules, NeverFails) {
  EXPECT_EQ(ParsePlacement(GetParam().text), GetParam().expected);
}

// A bad part costs only itself: in 10,x,300,200 the other three are kept. 99999999999 does not fit
// a 32-bit integer and gives 0 instead of a wrapped number.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParsePlacementRules,
    ::testing::Values(ParseCase{"Empty", u"", {0, 0, 0, 0}},
                      ParseCase{"FourValues", u"10,20,300,200", {10, 20, 300, 200}},
                      ParseCase{"TopAndLeftOnly", u"10,20", {10, 20, 0, 0}},
                      ParseCase{"BadPartIsZero", u"10,x,300,200", {10, 0, 300, 200}},
                      ParseCase{"NegativeIsZero", u"-5,-5,0,0", {0, 0, 0, 0}},
                      ParseCase{"PartsBeyondFourIgnored", u"1,2,3,4,5", {1, 2, 3, 4}},
                      ParseCase{"EmptyParts", u",,7,", {0, 0, 7, 0}},
                      ParseCase{"DecimalFractionIsNotAnInteger", u"1.5,2", {0, 2, 0, 0}},
                      ParseCase{"TooLargeIsZero", u"99999999999,2", {0, 2, 0, 0}},
                      ParseCase{"NonAsciiDigitsAreNotDigits", u"\uFF11,2", {0, 2, 0, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;
const Placement kWindow{100, 200, 400, 300};  // where the window would open: top, left, size

// The stored size is ignored here even when present: 999,999 leaves 400 by 300.
TEST(RestorePlacement, TopAndLeftOnlyForOrdinaryWindows) {
  EXPECT_EQ(
      RestorePlacement(ParsePlacement(u"10,20,0,0"), kWindow, false, kDesktopWidth, kDesktopHeight),
      (Placement{10, 20, 400, 300}));
  EXPECT_EQ(RestorePlacement(ParsePlacement(u"10,20,999,999"), kWindow, false, kDesktopWidth,
                             kDesktopHeight),
            (Placement{10, 20, 400, 300}));
}

// The unreadable left part becomes 0, so the window keeps its own 200.
TEST(RestorePlacement, ReportWindowAlsoTakesItsSize) {
  EXPECT_EQ(RestorePlacement(ParsePlacement(u"10,x,300,200"), kWindow, true, kDesktopWidth,
                             kDesktopHeight),
            (Placement{10, 200, 300, 200}));
}

TEST(RestorePlacement, NothingStoredAppliesNothing) {
  EXPECT_EQ(
      RestorePlacement(ParsePlacement(u"-5,-5,0,0"), kWindow, true, kDesktopWidth, kDesktopHeight),
      kWindow);
}

// A position past the desktop moves back until the window's far side meets the edge: left 2500
// becomes 1920 - 400 = 1520, and top 1200 becomes 1080 - 300 = 780. The test is on the position
// alone, so 1080,1920 is not moved.
TEST(RestorePlacement, BeyondTheDesktopComesBackToItsEdge) {
  EXPECT_EQ(RestorePlacement(ParsePlacement(u"50,2500,0,0"), kWindow, false, kDesktopWidth,
                             kDesktopHeight),
            (Placement{50, kDesktopWidth - 400, 400, 300}));
  EXPECT_EQ(RestorePlacement(ParsePlacement(u"1200,50,0,0"), kWindow, false, kDesktopWidth,
                             kDesktopHeight),
            (Placement{kDesktopHeight - 300, 50, 400, 300}));
  // At the edge itself it stays.
  EXPECT_EQ(RestorePlacement(ParsePlacement(u"1080,1920,0,0"), kWindow, false, kDesktopWidth,
                             kDesktopHeight),
            (Placement{1080, 1920, 400, 300}));
}

}  // namespace
}  // namespace stampwise
