/*
 * Checks assignments of the form GROUP\NAME=VALUE as they are parsed and stored in the settings,
 * folder and file models. One table lists assignments that must be accepted, each run on a fresh
 * model and judged by a predicate on the field it should have set. The other lists assignments
 * that must be refused with a message that helps the user and with the model left as it was. The
 * last test makes several assignments to one model, because a pattern's number is judged by the
 * patterns already there.
 */
#include "model/set_stored_value.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/text.h"

namespace stampwise {
namespace {

// The three targets an assignment can land in, at their defaults. The refusal test compares
// against a second, untouched one.
struct Model {
  TSettings settings;
  TFolder folders;
  TFile files;
};

struct AcceptedCase {
  const char* name;
  const char16_t* assignment;
  // Looks only at the field the assignment names; a change to some other field would go unnoticed
  // here.
  std::function<bool(const Model&)> holds;
};

class SetStoredValueAccepts : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(SetStoredValueAccepts, SetsTheField) {
  Model model;
  std::u16string error;
  ASSERT_TRUE(
      SetStoredValue(GetParam().assignment, model.settings, model.folders, model.files, error))
      << ToUtf8(error);
  EXPECT_TRUE(GetParam().holds(model));
}

// The first equals sign ends the name, and the rest is taken as it stands: PosMN keeps its leading
// space and its closing "=". Names starting with "!" lead to the Filter members. 4294967295 is the
// largest 32-bit unsigned value and must not turn negative or overflow. A group may also be given
// by its full key path.
INSTANTIATE_TEST_SUITE_P(
    Assignments, SetStoredValueAccepts,
    ::testing::Values(
        AcceptedCase{"TriState", u"File Settings\\Hidden=1",
                     [](const Model& m) { return m.files.Hidden == cbChecked; }},
        AcceptedCase{"Flag", u"Folder Settings\\SubDir=1",
                     [](const Model& m) { return m.folders.SubDir; }},
        AcceptedCase{"FilterFlag", u"File Settings\\!NameInclude=0",
                     [](const Model& m) { return !m.files.Filter.NameInclude; }},
        AcceptedCase{"NegativeOffset", u"File Settings\\OffsetYear=-2",
                     [](const Model& m) { return m.files.OffsetYear == -2; }},
        AcceptedCase{"UnsignedSize", u"File Settings\\!SizeMax=4294967295",
                     [](const Model& m) { return m.files.Filter.SizeMax == 4294967295u; }},
        AcceptedCase{"ListCode", u"Folder Settings\\CreatedList=17",
                     [](const Model& m) { return m.folders.Created.List == 17; }},
        AcceptedCase{"DateAndTime", u"File Settings\\CreatedValue=2024-05-01 12:30:15",
                     [](const Model& m) {
                       // The text has no milliseconds, so they must come out as 0. EncodeDateTime
                       // gives an optional, which can be dereferenced here because the date
                       // exists.
                       return m.files.Created.DT == *EncodeDateTime({2024, 5, 1, 12, 30, 15, 0});
                     }},
        AcceptedCase{
            "DateOnly", u"Folder Settings\\!DTDateMin=1999-12-31",
            [](const Model& m) { return m.folders.Filter.DTDateMin == *EncodeDate(1999, 12, 31); }},
        AcceptedCase{"TextAsItStands", u"Global Settings\\PosMN= 10,20,0,0=",
                     [](const Model& m) { return m.settings.PosMN == u" 10,20,0,0="; }},
        AcceptedCase{"NamesIgnoreCase", u"file settings\\READONLY=0",
                     [](const Model& m) { return m.files.readonly == cbUnchecked; }},
        AcceptedCase{"FullKeyPath", u"\\Software\\Stampwise\\Global Settings\\FileSave=0",
                     [](const Model& m) { return !m.settings.FileSave; }},
        AcceptedCase{"FirstPattern", u"File Settings\\List\\List0=*.tmp",
                     [](const Model& m) {
                       return m.files.Filter.NameList == std::vector<std::u16string>{u"*.tmp"};
                     }},
        AcceptedCase{"FolderPattern", u"Folder Settings\\List\\list0=.git",
                     [](const Model& m) {
                       // The pattern's own name, list0, may be in any letter case too.
                       return m.folders.Filter.NameList == std::vector<std::u16string>{u".git"};
                     }}),
    [](const auto& test) { return std::string(test.param.name); });

struct RefusedCase {
  const char* name;
  const char16_t* assignment;
  const char* message_part;
};

class SetStoredValueRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SetStoredValueRefuses, ExplainsAndChangesNothing) {
  Model model;
  // With one pattern in the list the next free name is List1, which the two pattern cases expect
  // the message to give. It also shows whether a refusal disturbs the list.
  model.files.Filter.NameList = {u"*.bak"};
  std::u16string error;
  EXPECT_FALSE(
      SetStoredValue(GetParam().assignment, model.settings, model.folders, model.files, error));
  // Only a telling part of the message is compared, so the wording around it can change.
  EXPECT_NE(ToUtf8(error).find(GetParam().message_part), std::string::npos) << ToUtf8(error);
  const Model fresh;
  // Spot checks on fields that the refused assignments name, not a comparison of the whole model.
  EXPECT_EQ(model.files.Hidden, fresh.files.Hidden);
  EXPECT_EQ(model.files.Created.DT, fresh.files.Created.DT);
  EXPECT_EQ(model.files.OffsetYear, 0);
  EXPECT_EQ(model.files.Filter.NameList, std::vector<std::u16string>{u"*.bak"});
}

// Several values lie just outside what is allowed: 2147483648 is one more than a signed 32-bit
// integer holds, and 2023 was no leap year, so it had no 29 February. The list code 17 is accepted
// for folders in the table above but refused for files, so the codes must be checked for each
// group. List2 would leave a gap after the single pattern.
INSTANTIATE_TEST_SUITE_P(
    Assignments, SetStoredValueRefuses,
    ::testing::Values(
        RefusedCase{"NoEquals", u"File Settings\\Hidden", "GROUP\\NAME=VALUE"},
        RefusedCase{"UnknownGroup", u"Photo Settings\\Hidden=1", "not a settings group"},
        RefusedCase{"UnknownName", u"File Settings\\Hiden=1", "not a stored setting"},
        RefusedCase{"NoName", u"File Settings=1", "not a stored setting"},
        RefusedCase{"PhotoIsNotAFolderValue", u"Folder Settings\\PhotoList=8",
                    "not a stored setting"},
        RefusedCase{"TriStateOutOfRange", u"File Settings\\Hidden=3", "0, 1 or 2"},
        RefusedCase{"FlagNotZeroOrOne", u"File Settings\\DateTime=yes", "0 or 1"},
        RefusedCase{"IntegerNotANumber", u"File Settings\\OffsetYear=1.5", "whole number"},
        RefusedCase{"IntegerTooLarge", u"File Settings\\OffsetYear=2147483648", "whole number"},
        RefusedCase{"UnsignedNegative", u"File Settings\\!SizeMin=-1", "0 or more"},
        RefusedCase{"CodeOfAnotherList", u"File Settings\\CreatedList=17",
                    "0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 19"},
        RefusedCase{"UnitCode", u"File Settings\\!UnitList=83", "80, 81, 82"},
        RefusedCase{"ImpossibleDate", u"File Settings\\CreatedValue=2023-02-29 00:00:00",
                    "YYYY-MM-DD"},
        RefusedCase{"DateWithoutSeconds", u"File Settings\\CreatedValue=2023-02-01 10:00",
                    "YYYY-MM-DD"},
        RefusedCase{"PatternWithGap", u"File Settings\\List\\List2=x", "List1"},
        RefusedCase{"PatternBadName", u"File Settings\\List\\Item0=x", "List1"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SetStoredValue, ReplacesOrAppendsPatterns) {
  Model model;
  std::u16string error;
  ASSERT_TRUE(SetStoredValue(u"File Settings\\List\\List0=*.a", model.settings, model.folders,
                             model.files, error));
  ASSERT_TRUE(SetStoredValue(u"File Settings\\List\\List1=*.b", model.settings, model.folders,
                             model.files, error));
  // A number below the list's size replaces that pattern, and one equal to the size appends. List0
  // and List1 were appended in turn; this one replaces *.a and leaves *.b in its place.
  ASSERT_TRUE(SetStoredValue(u"File Settings\\List\\List0=*.c", model.settings, model.folders,
                             model.files, error));
  EXPECT_EQ(model.files.Filter.NameList, (std::vector<std::u16string>{u"*.c", u"*.b"}));
}

}  // namespace
}  // namespace stampwise
