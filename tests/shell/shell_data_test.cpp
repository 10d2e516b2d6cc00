#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/file_system.h"
#include "shell/shell.h"

namespace stampwise {
namespace {

using platform::kAttrArchive;
using platform::kAttrCompressed;
using platform::kAttrHidden;
using platform::kAttrNotContentIndexed;
using platform::kAttrReadOnly;
using platform::kAttrSystem;

// In the order readonly, Archive, Hidden, System, Compress, index.
using States = std::array<TCheckBoxState, 6>;

States StatesOf(const TShellData& data) {
  return {data.readonly, data.Archive, data.Hidden, data.System, data.Compress, data.index};
}

struct AddCase {
  const char* name;
  std::vector<std::uint32_t> masks;
  States expected;
};

class ShellDataAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(ShellDataAdd, FoldsMasksIntoTriStates) {
  TShellData data;
  for (const auto mask : GetParam().masks) data.Add(mask);
  EXPECT_EQ(StatesOf(data), GetParam().expected);
}

constexpr auto G = cbGrayed;
constexpr auto C = cbChecked;
constexpr auto U = cbUnchecked;

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellDataAdd,
    ::testing::Values(
        AddCase{"NoMask", {}, {G, G, G, G, G, G}}, AddCase{"OneEmptyMask", {0}, {U, U, U, U, U, U}},
        AddCase{"OneFullMask",
                {kAttrReadOnly | kAttrArchive | kAttrHidden | kAttrSystem | kAttrCompressed |
                 kAttrNotContentIndexed},
                {C, C, C, C, C, C}},
        // Each bit lands in its own state, and the directory bit in none.
        AddCase{"BitsToTheirStates", {kAttrHidden | kAttrCompressed | 0x10}, {U, U, C, U, C, U}},
        AddCase{"ReadOnlyOnOneHiddenOnBoth",
                {kAttrReadOnly | kAttrHidden, kAttrHidden},
                {G, U, C, U, U, U}},
        // A state once mixed stays mixed even when later masks agree with the first.
        AddCase{
            "GrayedStaysGrayed", {kAttrSystem, 0, kAttrSystem, kAttrSystem}, {U, U, U, G, U, U}},
        AddCase{"SetThenClearThenSet", {kAttrNotContentIndexed, 0}, {U, U, U, U, U, G}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace stampwise
