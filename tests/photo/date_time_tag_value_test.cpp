/*
 * Checks which day numbers count as a missing date and how missing dates compare with real ones
 * and with each other.
 */
#include "photo/date_time_tag_value.h"

#include <gtest/gtest.h>

namespace stampwise {
namespace {

const TDateTimeTagValue kMissing = TDateTimeTagValue::CreateMissingOrInvalid();
// The two dates are the same day at midnight and at noon, so they differ only in the fraction.
const TDateTimeTagValue kEarly(40000.0);
const TDateTimeTagValue kLate(40000.5);

TEST(DateTimeTagValue, ValuesBeforeYearOneAreMissing) {
  EXPECT_TRUE(kMissing.MissingOrInvalid());
  EXPECT_EQ(kMissing.Value(), -700000.0);
  // The limit is exact: -693593.0 is the first day of year one and is valid, while half a day less
  // is missing.
  EXPECT_TRUE(TDateTimeTagValue(-693593.5).MissingOrInvalid());
  EXPECT_FALSE(TDateTimeTagValue(-693593.0).MissingOrInvalid());
  EXPECT_FALSE(TDateTimeTagValue(0.0).MissingOrInvalid());
}

struct ComparisonCase {
  TDateTimeTagValue left, right;
  bool equal, less, greater, less_equal, greater_equal;
};

TEST(DateTimeTagValue, ComparisonsTreatMissingAsItsOwnValue) {
  // A missing value equals another missing one, even when built from a different number such as
  // -800000, but against a real date all five comparisons are false. Code that sorts by these
  // operators must therefore handle missing values separately.
  const ComparisonCase cases[] = {
      {kMissing, kMissing, true, false, false, true, true},
      {kMissing, kEarly, false, false, false, false, false},
      {kEarly, kMissing, false, false, false, false, false},
      {kEarly, kEarly, true, false, false, true, true},
      {kEarly, kLate, false, true, false, true, false},
      {kLate, kEarly, false, false, true, false, true},
      {TDateTimeTagValue(-800000.0), kMissing, true, false, false, true, true},
  };
  for (const ComparisonCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left.Value() << " vs " << c.right.Value());
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.left < c.right, c.less);
    EXPECT_EQ(c.left > c.right, c.greater);
    EXPECT_EQ(c.left <= c.right, c.less_equal);
    EXPECT_EQ(c.left >= c.right, c.greater_equal);
  }
}

}  // namespace
}  // namespace stampwise
