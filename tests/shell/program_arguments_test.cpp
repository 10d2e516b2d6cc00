/*
 * Checks how the program's command line becomes a ProgramRequest, which is an action with start-up
 * parameters. Paths are made absolute against a given directory and joined into one selection
 * text. A lone parameter is either a path or a ready selection text, and the Exists function
 * passed in decides which. TextOnlyRequest is tested on its own, since it answers only whether
 * help or version was asked for.
 */
#include "shell/program_arguments.h"

#include <gtest/gtest.h>

#include "shell/shell.h"

namespace stampwise {
namespace {

// Only these paths exist, so that the cases do not depend on the machine's files.
bool Exists(const std::u16string& path) {
  return path == u"/home/ann/a.jpg" || path == u"/home/ann/b";
}

struct ArgumentsCase {
  const char* name;
  std::vector<std::u16string> arguments;
  ProgramAction action;
  // Holds one text at most in these rows, because several paths are joined into a single
  // parameter.
  std::vector<std::u16string> startup_parameters;
};

class ProgramArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProgramArguments, AreParsed) {
  const ProgramRequest request = ParseProgramArguments(GetParam().arguments, u"/home/ann", Exists);
  EXPECT_EQ(request.action, GetParam().action);
  EXPECT_EQ(request.startup_parameters, GetParam().startup_parameters);
}

// "/home/ann/a.jpg" exists, so it is wrapped as "0 /home/ann/a.jpg|", whereas "1 /x|/x|/y|" is no
// existing path and passes through unchanged. With --choose in front the existence check no longer
// matters: "/gone" is taken as a path although it is missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramArguments,
    ::testing::Values(
        ArgumentsCase{"NoneWaitsForTheLauncher", {}, ProgramAction::Start, {}},
        ArgumentsCase{"OneExistingPathIsThePlainCommand",
                      {u"/home/ann/a.jpg"},
                      ProgramAction::Start,
                      {u"0 /home/ann/a.jpg|"}},
        ArgumentsCase{
            "RelativePathsAreMadeAbsolute", {u"b"}, ProgramAction::Start, {u"0 /home/ann/b|"}},
        // Several parameters are paths even when one of them is missing: the run reports it.
        ArgumentsCase{"SeveralParametersArePaths",
                      {u"b", u"./missing", u"/tmp/x"},
                      ProgramAction::Start,
                      {u"0 /home/ann/b|/home/ann/missing|/tmp/x|"}},
        ArgumentsCase{"OneOtherParameterIsASelectionText",
                      {u"1 /x|/x|/y|"},
                      ProgramAction::Start,
                      {u"1 /x|/x|/y|"}},
        ArgumentsCase{
            "ChooseWithoutPathsOffersTheChooser", {u"--choose"}, ProgramAction::ChoosePaths, {}},
        ArgumentsCase{"ChooseWithOnePathTakesItAsAPath",
                      {u"--choose", u"/gone"},
                      ProgramAction::Start,
                      {u"0 /gone|"}},
        ArgumentsCase{"PathsAfterDashDash",
                      {u"--", u"--help"},
                      ProgramAction::Start,
                      {u"0 /home/ann/--help|"}},
        ArgumentsCase{"Help", {u"b", u"--help"}, ProgramAction::ShowHelp, {}},
        ArgumentsCase{"ShortHelp", {u"-h"}, ProgramAction::ShowHelp, {}},
        ArgumentsCase{"Version", {u"--version"}, ProgramAction::ShowVersion, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// Options it does not know, here -platform with its value, are passed over and do not hide
// --version. After "--" the word --help is a path, so the answer is nullopt.
TEST(ProgramArguments, HelpAndVersionNeedNoOtherParsing) {
  EXPECT_EQ(TextOnlyRequest({u"-platform", u"offscreen", u"--version"}),
            ProgramAction::ShowVersion);
  EXPECT_EQ(TextOnlyRequest({u"--", u"--help"}), std::nullopt);
  EXPECT_EQ(TextOnlyRequest({u"/x"}), std::nullopt);
}

TEST(ProgramArguments, AnUnknownOptionIsAUsageError) {
  EXPECT_THROW((void)ParseProgramArguments({u"--open"}, u"/", Exists), ProgramUsageError);
}

// The bar ends a path in the selection text, so "a|b" would read back as two paths. The second
// argument makes sure both are taken as paths and not as one ready text.
TEST(ProgramArguments, APathWithAVerticalBarCannotBeHandedOver) {
  EXPECT_THROW((void)ParseProgramArguments({u"a|b", u"c"}, u"/", Exists), SelectionError);
}

}  // namespace
}  // namespace stampwise
