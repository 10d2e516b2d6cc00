#include "engine/log_text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace stampwise
