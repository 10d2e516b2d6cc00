/*
 * Checks the texts written to the log and the summary: the six-place attribute column, with a dash
 * for each clear bit, and the two forms of a date with its time. The date forms follow the locale
 * of the process, so their test sets it first and is built only outside Windows.
 */
#include "engine/log_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/stamp_text.h"
#include "platform/file_system.h"

namespace stampwise {
namespace {

using namespace platform;

TEST(AttributeText, ShowsEachBitInOrderRHASCI) {
  const struct {
    std::uint32_t attributes;
    const char16_t* text;
  } cases[] = {
      {0, u"------"},
      {kAttrReadOnly | kAttrArchive, u"R-A---"},
      {kAttrHidden, u"-H----"},
      {kAttrSystem, u"---S--"},
      {kAttrCompressed, u"----C-"},
      {kAttrNotContentIndexed, u"-----I"},
      {kAttrReadOnly | kAttrHidden | kAttrArchive | kAttrSystem | kAttrCompressed |
           kAttrNotContentIndexed,
       u"RHASCI"},
      // Bits without a letter change nothing.
      {kAttrDirectory | kAttrReparsePoint | kAttrHidden, u"-H----"},
  };
  for (const auto& c : cases) EXPECT_EQ(AttributeText(c.attributes), c.text) << c.attributes;
}

#ifndef _WIN32
// The C locale's forms: the short date and time of the log, and the summary's time with seconds.
TEST(DateTimeText, CLocaleGivesIsoDatesToTheMinuteAndSecond) {
  ::setenv("LC_ALL", "C", 1);
  // LC_ALL outranks the other locale variables, so the settings of the machine cannot change these
  // texts. Seconds are cut and not rounded: 14:05:09.750 gives 14:05 and 14:05:09.
  const struct {
    const char* value;
    const char16_t* log_text;
    const char16_t* summary_text;
  } cases[] = {
      {"2026-07-15 14:05:09.750", u"2026-07-15 14:05", u"2026-07-15 14:05:09"},
      {"1601-01-01 00:00:00", u"1601-01-01 00:00", u"1601-01-01 00:00:00"},
      {"9999-12-31 23:59:00", u"9999-12-31 23:59", u"9999-12-31 23:59:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateTimeText(testing::At(c.value)), c.log_text) << c.value;
    EXPECT_EQ(SummaryDateTimeText(testing::At(c.value)), c.summary_text) << c.value;
  }
}
#endif

}  // namespace
}  // namespace stampwise
