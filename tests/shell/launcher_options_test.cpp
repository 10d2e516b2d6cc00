/*
 * Runs ParseLauncherArguments over tables of argument lists and compares the verb, picked path and
 * path list it returns, or expects a LauncherUsageError. Every table row becomes a test case of
 * its own through a value-parameterised fixture. A last plain test covers the options that are
 * accepted although no path is given.
 */
#include "shell/launcher_options.h"

#include <gtest/gtest.h>

namespace stampwise {
namespace {

struct OptionsCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::u16string> arguments;
  int verb;
  // Set only in the rows with verb 1, either from --picked or, without that option, from the first
  // path.
  std::optional<std::u16string> picked;
  std::vector<std::u16string> paths;
};

class LauncherArguments : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(LauncherArguments, AreParsed) {
  const auto options = ParseLauncherArguments(GetParam().arguments);
  EXPECT_EQ(options.verb, GetParam().verb);
  EXPECT_EQ(options.picked, GetParam().picked);
  EXPECT_EQ(options.paths, GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherArguments,
    ::testing::Values(
        OptionsCase{"PlainPaths", {u"a", u"b"}, 0, std::nullopt, {u"a", u"b"}},
        OptionsCase{"NoWaitIsAccepted", {u"--no-wait", u"a"}, 0, std::nullopt, {u"a"}},
        OptionsCase{
            "PickedGiven", {u"--verb", u"1", u"--picked", u"b", u"a", u"b"}, 1, u"b", {u"a", u"b"}},
        OptionsCase{
            "PickedDefaultsToFirstPath", {u"--verb", u"1", u"x", u"y"}, 1, u"x", {u"x", u"y"}},
        OptionsCase{"SavedSettings", {u"--verb", u"2", u"a"}, 2, std::nullopt, {u"a"}},
        // After "--" even a name that looks like an option is a path.
        OptionsCase{
            "DashDashEndsOptions", {u"--", u"--verb", u"-x"}, 0, std::nullopt, {u"--verb", u"-x"}},
        OptionsCase{"LoneDashIsAPath", {u"-"}, 0, std::nullopt, {u"-"}}),
    [](const auto& test) { return std::string(test.param.name); });

class LauncherArgumentErrors : public ::testing::TestWithParam<std::vector<std::u16string>> {};

TEST_P(LauncherArgumentErrors, AreRefused) {
  EXPECT_THROW(ParseLauncherArguments(GetParam()), LauncherUsageError);
}

// Verb 3 lies outside 0 to 2, and "1x" must fail as a whole rather than be read as 1. The last row
// has a valid verb but no path.
INSTANTIATE_TEST_SUITE_P(Cases, LauncherArgumentErrors,
                         ::testing::Values(std::vector<std::u16string>{},
                                           std::vector<std::u16string>{u"--verb", u"3", u"a"},
                                           std::vector<std::u16string>{u"--verb", u"1x", u"a"},
                                           std::vector<std::u16string>{u"--verb"},
                                           std::vector<std::u16string>{u"--timeout", u"0", u"a"},
                                           std::vector<std::u16string>{u"--bogus", u"a"},
                                           std::vector<std::u16string>{u"--verb", u"1"}));

// "--verb 1" without a path is refused above, yet passes here once --help is added.
TEST(LauncherArguments, HelpVersionAndMenusNeedNoPaths) {
  EXPECT_TRUE(ParseLauncherArguments({u"--verb", u"1", u"--help"}).help);
  EXPECT_TRUE(ParseLauncherArguments({u"--version"}).version);
  EXPECT_TRUE(ParseLauncherArguments({u"--install-menus"}).install_menus);
}

}  // namespace
}  // namespace stampwise
