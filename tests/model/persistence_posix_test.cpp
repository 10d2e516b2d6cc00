/*
 * Checks that the file, folder and program settings survive storage in a registry text file, and
 * what becomes of defaults, switched-off groups, leftover values and bad data on the way. A test
 * writes through the config functions or plants raw values through registry keys, then as a rule
 * opens the same temporary file anew, so that what it checks comes from the store and not from
 * memory. The start time is fixed before the records are built, because their default dates are
 * taken from it. Failures arrive as SettingsError, and several tests compare the value name it
 * carries.
 */
#include "model/persistence.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/constants.h"
#include "model/placement.h"
#include "platform/posix/registry_file.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace stampwise {
namespace {

using platform::Registry;
using platform::posix::OpenRegistryFile;
using platform::posix::RegistryAccess;

// Each group of settings has its own key. The filter's name patterns lie in a List subkey, one
// value per pattern, while the NameList value in the group key itself is an integer code.
const std::u16string kFileKey = u"\\Software\\Stampwise\\File Settings";
const std::u16string kFileListKey = u"\\Software\\Stampwise\\File Settings\\List";
const std::u16string kFolderKey = u"\\Software\\Stampwise\\Folder Settings";
const std::u16string kFolderListKey = u"\\Software\\Stampwise\\Folder Settings\\List";
const std::u16string kGlobalKey = u"\\Software\\Stampwise\\Global Settings";
// Days since 1899-12-30 with the time as a fraction: 0.65625 * 24 = 15.75 hours, which is 15:45.
// The fraction is 21/32, so a double holds it exactly and the tests can compare with ==.
const TDateTime kStart = 46378.65625;  // 2026-12-22 15:45:00

// Gives the stored form of a date: the eight bytes of the double, lowest first whatever the
// machine's own byte order. For 1.0, whose bits are 0x3FF0000000000000, that is six zero bytes,
// then F0, then 3F.
std::vector<std::uint8_t> DateBytes(TDateTime value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(8);
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return bytes;
}

// Binary mode keeps line ends as they are on disk, so two results are equal only if the files
// match byte for byte. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a settings file in its own temporary folder. The file does not exist until
// something is written through a store.
class Persistence : public ::testing::Test {
 protected:
  // Must run before a test builds a TFile or TFolder, since their default dates are copied from
  // the start time when they are made.
  void SetUp() override { SetStartTime(kStart); }

  // Every call makes a separate store on the same file. Passed as *Open(), the store lives to the
  // end of that statement, so the next Open() has to find the data in the file.
  [[nodiscard]] std::unique_ptr<Registry> Open(
      RegistryAccess access = RegistryAccess::ReadWrite) const {
    return OpenRegistryFile(platform::PathFromNative(file_.string()), access);
  }
  // The key must already exist: false asks OpenKey not to create it, and the result is used
  // without a check. The names come back in stored order, which the order test relies on.
  [[nodiscard]] std::vector<std::u16string> NamesIn(const std::u16string& key) const {
    return Open()->OpenKey(key, false)->ValueNames();
  }

  // Declared before file_, whose initializer uses it; members are initialized in the order of
  // their declaration.
  testing::TempDir dir_;
  std::filesystem::path file_ = dir_ / "settings.reg";
};

// Reading from a store with nothing in it must leave freshly built records as they were. The same
// store is kept for the later checks, so they see just what the read itself added.
TEST_F(Persistence, NoStoredSettingsKeepEveryDefault) {
  TSettings settings;
  TFolder folders;
  TFile files;
  auto store = Open();
  ReadAllConfig(settings, folders, files, *store);
  EXPECT_EQ(files.readonly, cbGrayed);
  EXPECT_EQ(files.Created.DT, kStart);
  EXPECT_EQ(files.Filter.DTList, 50u);
  EXPECT_TRUE(files.Filter.NameList.empty());
  EXPECT_TRUE(folders.RandomStrict);
  EXPECT_TRUE(settings.FileSave);
  // Reading stores the version and nothing else.
  EXPECT_FALSE(store->KeyExists(kFileKey));
  EXPECT_EQ(store->OpenKey(u"\\Software\\Stampwise", false)->ReadString(u"Version"), u"9.0 BETA 4");
}

// Compares whole name lists, so a value that is missing, extra or out of place fails. A field
// added to a settings table needs its name added here at the same position.
TEST_F(Persistence, FirstCloseWritesEveryValueInTableOrder) {
  WriteAllConfig(TSettings{}, TFolder{}, TFile{}, *Open());
  // Here Limit and its companions stand between OffsetDay and OffsetHour, a break in the offsets
  // that the folder table does not have.
  EXPECT_EQ(NamesIn(kFileKey),
            (std::vector<std::u16string>{u"ReadOnly",       u"Hidden",          u"Archive",
                                         u"System",         u"Compress",        u"Index",
                                         u"NameList",       u"DateTime",        u"CreatedValue",
                                         u"CreatedTime",    u"CreatedDate",     u"CreatedToggle",
                                         u"CreatedList",    u"ModifiedValue",   u"ModifiedTime",
                                         u"ModifiedDate",   u"ModifiedToggle",  u"ModifiedList",
                                         u"AccessedValue",  u"AccessedTime",    u"AccessedDate",
                                         u"AccessedToggle", u"AccessedList",    u"PhotoValue",
                                         u"PhotoTime",      u"PhotoDate",       u"PhotoToggle",
                                         u"PhotoList",      u"MaskDay",         u"MaskMonth",
                                         u"MaskYear",       u"MaskHour",        u"MaskMinute",
                                         u"MaskSecond",     u"RandomDateMin",   u"RandomDateMax",
                                         u"RandomTimeMin",  u"RandomTimeMax",   u"RandomStrict",
                                         u"OffsetYear",     u"OffsetMonth",     u"OffsetDay",
                                         u"Limit",          u"LimitMinForce",   u"LimitMaxForce",
                                         u"LimitDateMin",   u"LimitDateMax",    u"LimitTimeMin",
                                         u"LimitTimeMax",   u"OffsetHour",      u"OffsetMinute",
                                         u"OffsetSecond",   u"NameDatePattern", u"!DT",
                                         u"!DTList",        u"!DTDateMin",      u"!DTDateMax",
                                         u"!DTTimeMin",     u"!DTTimeMax",      u"!Size",
                                         u"!SizeList",      u"!SizeMin",        u"!SizeMax",
                                         u"!UnitList",      u"!Attribute",      u"!ReadOnly",
                                         u"!Archive",       u"!Hidden",         u"!System",
                                         u"!Compress",      u"!Index",          u"!Name",
                                         u"!NameInclude",   u"!NameGroup"}));
  // Not the file table with parts left out: DateTime comes before NameList, the offsets stay
  // together behind their own Offset switch, and SubDir follows the limits. There are no photo,
  // size or name group values.
  EXPECT_EQ(NamesIn(kFolderKey),
            (std::vector<std::u16string>{
                u"ReadOnly",       u"Hidden",          u"Archive",       u"System",
                u"Compress",       u"Index",           u"DateTime",      u"NameList",
                u"CreatedValue",   u"CreatedTime",     u"CreatedDate",   u"CreatedToggle",
                u"CreatedList",    u"ModifiedValue",   u"ModifiedTime",  u"ModifiedDate",
                u"ModifiedToggle", u"ModifiedList",    u"AccessedValue", u"AccessedTime",
                u"AccessedDate",   u"AccessedToggle",  u"AccessedList",  u"MaskDay",
                u"MaskMonth",      u"MaskYear",        u"MaskHour",      u"MaskMinute",
                u"MaskSecond",     u"RandomDateMin",   u"RandomDateMax", u"RandomTimeMin",
                u"RandomTimeMax",  u"RandomStrict",    u"Offset",        u"OffsetYear",
                u"OffsetMonth",    u"OffsetDay",       u"OffsetHour",    u"OffsetMinute",
                u"OffsetSecond",   u"Limit",           u"LimitMinForce", u"LimitMaxForce",
                u"LimitDateMin",   u"LimitDateMax",    u"LimitTimeMin",  u"LimitTimeMax",
                u"SubDir",         u"NameDatePattern", u"!DT",           u"!DTList",
                u"!DTDateMin",     u"!DTDateMax",      u"!DTTimeMin",    u"!DTTimeMax",
                u"!Attribute",     u"!ReadOnly",       u"!Archive",      u"!Hidden",
                u"!System",        u"!Compress",       u"!Index",        u"!Name",
                u"!NameInclude"}));
  EXPECT_EQ(NamesIn(kGlobalKey), (std::vector<std::u16string>{
                                     u"FileSave", u"FolderSave", u"OtherIcon", u"OtherCurrent",
                                     u"OtherSaved", u"OtherDetail", u"OtherReport", u"OtherConfirm",
                                     u"PosMN", u"PosFIF", u"PosFOF", u"PosREP"}));
  // Default filters hold no patterns, yet both List keys are created, or NamesIn could not open
  // them.
  EXPECT_TRUE(NamesIn(kFileListKey).empty());
  EXPECT_TRUE(NamesIn(kFolderListKey).empty());

  auto store = Open();
  auto file_key = store->OpenKey(kFileKey, false);
  // Tri-states are stored as their number, with 2 for the default cbGrayed, and flags as 1 or 0.
  EXPECT_EQ(file_key->ReadDword(u"ReadOnly"), 2u);
  EXPECT_EQ(file_key->ReadDword(u"RandomStrict"), 1u);
  EXPECT_EQ(file_key->ReadDword(u"!NameInclude"), 1u);
  EXPECT_EQ(file_key->ReadDword(u"!NameGroup"), 0u);
  // Dates are kept as raw bytes rather than text, so no precision is lost in formatting.
  EXPECT_EQ(file_key->ReadBinary(u"CreatedValue"), DateBytes(kStart));
  EXPECT_EQ(store->OpenKey(kGlobalKey, false)->ReadString(u"PosMN"), u"");
}

// Uses values at the edges of their types and text that needs escaping, since these are what a
// store is likeliest to damage.
TEST_F(Persistence, ValuesSurviveARoundTrip) {
  TFile files;
  files.Hidden = cbChecked;
  files.index = cbUnchecked;
  files.NameList = 38;
  files.DateTime = true;
  // Has more decimals than a date shown to the second would keep; it must come back as exactly the
  // same double.
  files.Created.DT = 45000.123456789;
  files.Created.Time = false;
  files.Photo.List = 8;
  files.MaskSecond = false;
  // Negative numbers pass through an unsigned 32-bit value by their bits: -3 is stored as
  // 0xFFFFFFFD and read back as -3.
  files.OffsetYear = -3;
  files.OffsetSecond = 2147483647;
  // Dates before 1899-12-30 are negative, and the half is still a time of day, so the sign and the
  // fraction must both survive.
  files.LimitTimeMax = -109205.5;
  files.Filter.DTList = 58;
  // The largest unsigned 32-bit number. Read as signed it would turn into -1, so this field must
  // stay unsigned all the way.
  files.Filter.SizeMax = 4294967295u;
  files.Filter.NameInclude = false;
  files.Filter.NameGroup = true;
  // The quotes and the backslash have a meaning of their own in the file format, and the accented
  // letter is outside ASCII.
  files.Filter.NameList = {u"*.tmp", u"caf\u00E9 \"quoted\" \\path", u""};
  TFolder folders;
  folders.SubDir = true;
  folders.Offset = true;
  folders.Accessed.List = 18;
  folders.OffsetMinute = -59;
  folders.Filter.System = cbChecked;
  folders.Filter.NameList = {u"node_modules"};
  TSettings settings;
  settings.OtherConfirm = false;
  settings.PosREP = FormatPlacement(10, 20, 300, 200);
  settings.PosMN = u"1,2,0,0";

  WriteAllConfig(settings, folders, files, *Open());

  // Fresh records, so a value that was not stored shows up as its default instead of passing
  // unnoticed.
  TFile read_files;
  TFolder read_folders;
  TSettings read_settings;
  ReadAllConfig(read_settings, read_folders, read_files, *Open());
  EXPECT_EQ(read_files.Hidden, cbChecked);
  EXPECT_EQ(read_files.index, cbUnchecked);
  EXPECT_EQ(read_files.readonly, cbGrayed);
  EXPECT_EQ(read_files.NameList, 38);
  EXPECT_TRUE(read_files.DateTime);
  EXPECT_EQ(read_files.Created.DT, 45000.123456789);
  EXPECT_FALSE(read_files.Created.Time);
  EXPECT_EQ(read_files.Photo.List, 8);
  EXPECT_FALSE(read_files.MaskSecond);
  EXPECT_EQ(read_files.OffsetYear, -3);
  EXPECT_EQ(read_files.OffsetSecond, 2147483647);
  EXPECT_EQ(read_files.LimitTimeMax, -109205.5);
  EXPECT_EQ(read_files.Filter.DTList, 58u);
  EXPECT_EQ(read_files.Filter.SizeMax, 4294967295u);
  EXPECT_FALSE(read_files.Filter.NameInclude);
  EXPECT_TRUE(read_files.Filter.NameGroup);
  EXPECT_EQ(read_files.Filter.NameList, files.Filter.NameList);
  EXPECT_TRUE(read_folders.SubDir);
  EXPECT_TRUE(read_folders.Offset);
  EXPECT_EQ(read_folders.Accessed.List, 18);
  EXPECT_EQ(read_folders.OffsetMinute, -59);
  EXPECT_EQ(read_folders.Filter.System, cbChecked);
  EXPECT_EQ(read_folders.Filter.NameList, folders.Filter.NameList);
  EXPECT_FALSE(read_settings.OtherConfirm);
  EXPECT_EQ(read_settings.PosREP, u"10,20,300,200");
  EXPECT_EQ(read_settings.PosMN, u"1,2,0,0");
  // Comparing whole records also covers the fields not named above, such as the random range and
  // the limit switches.
  EXPECT_EQ(read_files, files);
  EXPECT_EQ(read_folders, folders);
  EXPECT_EQ(read_settings, settings);

  // What was read writes back to the same file.
  const std::vector<std::uint8_t> first = ReadBytes(file_);
  WriteAllConfig(read_settings, read_folders, read_files, *Open());
  EXPECT_EQ(ReadBytes(file_), first);
}

// Records in which every field differs from its default, so that a field the store forgets
// comes back changed.
TStampRow ChangedRow(TDateTime value, std::int32_t list) {
  // Date and Time are on and Toggle is off by default in the created, modified and accessed rows,
  // so these are the opposite values.
  return {.Date = false, .Time = false, .DT = value, .List = list, .Toggle = true};
}

// The fields TFile and TFolder share, named alike; row_codes are the rows' list codes.
template <typename Record>
void ChangeCommonFields(Record& f, const std::array<std::int32_t, 3>& row_codes) {
  // The attributes start as cbGrayed, so both other states count as a change. Using two of them
  // also shows a mix-up between the two sets of attributes.
  f.Archive = f.Hidden = f.Compress = cbChecked;
  f.System = f.readonly = f.index = cbUnchecked;
  f.DateTime = true;
  // Each row gets its own date and list code, so rows stored under each other's names would not
  // compare equal.
  f.Created = ChangedRow(40001.5, row_codes[0]);
  f.Modified = ChangedRow(40002.5, row_codes[1]);
  f.Accessed = ChangedRow(40003.5, row_codes[2]);
  f.RandomDateMin = 1.25;
  f.RandomDateMax = 2.25;
  f.RandomTimeMin = 3.25;
  f.RandomTimeMax = 4.25;
  // On by default, unlike the limit switches below, so here the change is to turn it off.
  f.RandomStrict = false;
  // The offsets differ in size and alternate in sign, so neither a swapped pair nor a lost sign
  // can go unnoticed.
  f.OffsetYear = 1;
  f.OffsetMonth = -2;
  f.OffsetDay = 3;
  f.OffsetHour = -4;
  f.OffsetMinute = 5;
  f.OffsetSecond = -6;
  f.Limit = f.LimitMinForce = f.LimitMaxForce = true;
  f.LimitDateMin = 5.5;
  f.LimitDateMax = 6.5;
  f.LimitTimeMin = 7.5;
  f.LimitTimeMax = 8.5;
  f.MaskDay = f.MaskMonth = f.MaskYear = false;
  f.MaskHour = f.MaskMinute = f.MaskSecond = false;
}

// Likewise the fields of both filters.
template <typename Filter>
void ChangeCommonFilterFields(Filter& filter) {
  filter.DT = filter.Attribute = filter.name = true;
  filter.DTDateMin = 11.5;
  filter.DTDateMax = 12.5;
  filter.DTTimeMin = 13.5;
  filter.DTTimeMax = 14.5;
  // Differs from the default code 50.
  filter.DTList = 55;
  filter.readonly = filter.Archive = filter.Hidden = cbChecked;
  filter.System = filter.Compress = filter.index = cbUnchecked;
  // Names are included by default, so false is the changed value.
  filter.NameInclude = false;
  filter.NameList = {u"*.bak", u"build"};
}

TFile ChangedFiles() {
  TFile f;
  ChangeCommonFields(f, {2, 3, 4});
  // Not built with ChangedRow: the photo row has Date and Time off by default, and false would
  // leave them unchanged.
  f.Photo = {.Date = true, .Time = true, .DT = 40004.5, .List = 5, .Toggle = true};
  f.NameList = 31;
  // Replaces the code 2 set by ChangeCommonFields, so it has to come after that call.
  f.Created.List = CodeOf(DateSource::NameDate);
  f.DatePattern = u"Scan DD.MM.YYYY*";
  ChangeCommonFilterFields(f.Filter);
  f.Filter.Size = f.Filter.NameGroup = true;
  f.Filter.SizeMin = 7;
  f.Filter.SizeMax = 70;
  // The defaults are 70 for the size list and 80 for the unit list, and 0 for both size bounds.
  f.Filter.SizeList = 72;
  f.Filter.UnitList = 82;
  return f;
}

TFolder ChangedFolders() {
  TFolder f;
  // These codes differ from those in ChangedFiles, so file and folder values stored in each
  // other's place would be noticed.
  ChangeCommonFields(f, {12, 17, 18});
  f.SubDir = f.Offset = true;
  f.NameList = 36;
  f.DatePattern = u"YYYY-MM-DD *";
  ChangeCommonFilterFields(f.Filter);
  return f;
}

TSettings ChangedSettings() {
  TSettings s;
  // All eight switches are on by default. FileSave and FolderSave also decide whether
  // WriteAllConfig writes their groups, so a caller that needs those groups stored must turn them
  // on again.
  s.FileSave = s.FolderSave = s.OtherIcon = s.OtherCurrent = false;
  s.OtherSaved = s.OtherDetail = s.OtherReport = s.OtherConfirm = false;
  s.PosMN = u"1,2,0,0";
  s.PosFIF = u"3,4,0,0";
  s.PosFOF = u"5,6,0,0";
  s.PosREP = u"7,8,300,200";
  return s;
}

// Covers the fields that the round trip above leaves at their defaults. A new field should get a
// changed value in the helpers, or its loss would not be seen here.
TEST_F(Persistence, EveryFieldOfEveryRecordSurvivesARoundTrip) {
  const TFile files = ChangedFiles();
  const TFolder folders = ChangedFolders();
  TSettings settings = ChangedSettings();
  // With a group's save switch off its values are not written.
  settings.FileSave = settings.FolderSave = true;
  WriteAllConfig(settings, folders, files, *Open());

  TFile read_files;
  TFolder read_folders;
  TSettings read_settings;
  ReadAllConfig(read_settings, read_folders, read_files, *Open());
  EXPECT_EQ(read_files, files);
  EXPECT_EQ(read_folders, folders);
  EXPECT_EQ(read_settings, settings);
}

TEST_F(Persistence, FileSaveOffLeavesFileSettingsAlone) {
  TFile files;
  files.Hidden = cbChecked;
  // Writes the group directly, without consulting FileSave, so there is an earlier value for the
  // switched-off write to leave alone.
  WriteFileConfig(files, *Open());
  TSettings settings;
  settings.FileSave = false;
  files.Hidden = cbUnchecked;
  WriteAllConfig(settings, TFolder{}, files, *Open());

  auto store = Open();
  // Still 1, the cbChecked of the first write; the cbUnchecked passed to WriteAllConfig did not
  // reach the store.
  EXPECT_EQ(store->OpenKey(kFileKey, false)->ReadDword(u"Hidden"), 1u);
  // The switch is itself a global setting and is written even when off, so the next read finds it
  // off.
  EXPECT_EQ(store->OpenKey(kGlobalKey, false)->ReadDword(u"FileSave"), 0u);
  EXPECT_TRUE(store->KeyExists(kFolderKey));
}

// Starts from an empty store, so the folder key is not merely left unchanged: it is not created at
// all.
TEST_F(Persistence, FolderSaveOffLeavesFolderSettingsAlone) {
  TSettings settings;
  settings.FolderSave = false;
  WriteAllConfig(settings, TFolder{}, TFile{}, *Open());
  auto store = Open();
  EXPECT_FALSE(store->KeyExists(kFolderKey));
  EXPECT_TRUE(store->KeyExists(kFileKey));
  EXPECT_EQ(store->OpenKey(kGlobalKey, false)->ReadDword(u"FolderSave"), 0u);
}

// Plants an unknown value, an old pattern and an unknown subkey. Writing a group replaces its key
// with all that lies below it, so nothing kept there by other code survives.
TEST_F(Persistence, AWriteRemovesValuesAnOlderVersionLeft) {
  {
    auto store = Open();
    store->OpenKey(kFileKey, true)->WriteDword(u"Obsolete", 1);
    store->OpenKey(kFileListKey, true)->WriteString(u"List7", u"*.old");
    store->OpenKey(kFileKey + u"\\Other", true)->WriteDword(u"x", 1);
  }
  WriteFileConfig(TFile{}, *Open());
  auto store = Open();
  // The type None means that no such value exists.
  EXPECT_EQ(store->OpenKey(kFileKey, false)->TypeOf(u"Obsolete"),
            platform::RegistryValueType::None);
  // The List key is present again after the write, but without the old pattern.
  EXPECT_TRUE(store->OpenKey(kFileListKey, false)->ValueNames().empty());
  EXPECT_FALSE(store->KeyExists(kFileKey + u"\\Other"));
}

// The value's name plays no part, so Anything counts as much as List0. Patterns are added behind
// those already in the record; a caller that wants only the stored ones must start with an empty
// list.
TEST_F(Persistence, EveryListValueIsAPatternAppendedInOrder) {
  {
    auto list = Open()->OpenKey(kFileListKey, true);
    list->WriteString(u"List0", u"*.tmp");
    list->WriteString(u"List1", u"*.bak");
    list->WriteString(u"Anything", u"thumbs.db");
  }
  TFile files;
  files.Filter.NameList = {u"kept"};
  ReadFileConfig(files, *Open());
  EXPECT_EQ(files.Filter.NameList,
            (std::vector<std::u16string>{u"kept", u"*.tmp", u"*.bak", u"thumbs.db"}));
}

TEST_F(Persistence, FlagsAreAnyNonZeroAndTriStatesTheLowByte) {
  {
    auto key = Open()->OpenKey(kFileKey, true);
    key->WriteDword(u"!NameInclude", 2);
    // The low byte of 0x100 is 0, so this flag comes out true only if the whole number is tested.
    key->WriteDword(u"DateTime", 0x100);
    // The low byte of 0x101 is 1, which is cbChecked; the higher bits are dropped.
    key->WriteDword(u"ReadOnly", 0x101);
    // All 32 bits set reads as -1 in a signed field.
    key->WriteDword(u"OffsetDay", 0xFFFFFFFF);
    key->WriteDword(u"CreatedList", 99);  // taken as it stands
  }
  TFile files;
  // The default is true, so it is cleared first to prove that the stored 2 sets it.
  files.Filter.NameInclude = false;
  ReadFileConfig(files, *Open());
  EXPECT_TRUE(files.Filter.NameInclude);
  EXPECT_TRUE(files.DateTime);
  EXPECT_EQ(files.readonly, cbChecked);
  EXPECT_EQ(files.OffsetDay, -1);
  EXPECT_EQ(files.Created.List, 99);
}

// One badly stored value: store plants it in the file key, and value_name is the name the error
// must carry.
struct WrongTypeCase {
  const char* name;
  const char16_t* value_name;
  std::function<void(platform::RegistryKey&)> store;
};

class WrongType : public Persistence, public ::testing::WithParamInterface<WrongTypeCase> {};

// Values are read in table order straight into the record, and an error does not undo those
// already read. After a failure the record is therefore part stored values, part defaults.
TEST_P(WrongType, StopsReadingAtTheValueAndNamesIt) {
  {
    auto key = Open()->OpenKey(kFileKey, true);
    key->WriteDword(u"Hidden", 1);    // read before the bad value
    key->WriteDword(u"MaskHour", 0);  // after every bad value of the table
    GetParam().store(*key);
  }
  TFile files;
  // FAIL records the failure and returns from the test, so the checks after the catch run only
  // when an error was caught.
  try {
    ReadFileConfig(files, *Open());
    FAIL() << "no error";
  } catch (const SettingsError& error) {
    EXPECT_EQ(error.ValueName(), GetParam().value_name);
    EXPECT_NE(error.Message().find(GetParam().value_name), std::u16string::npos);
  }
  EXPECT_EQ(files.Hidden, cbChecked);
  // Still the default true although 0 is stored, which shows that reading stopped before this
  // value.
  EXPECT_TRUE(files.MaskHour);
}

// Dates must be binary data of eight bytes, integers and flags a DWORD. The bad values are spread
// over the table, but all lie between Hidden and MaskHour, as the test body requires.
INSTANTIATE_TEST_SUITE_P(
    Values, WrongType,
    ::testing::Values(
        WrongTypeCase{"DateAsDword", u"CreatedValue",
                      [](platform::RegistryKey& k) { k.WriteDword(u"CreatedValue", 45000); }},
        WrongTypeCase{"DateOfSevenBytes", u"ModifiedValue",
                      [](platform::RegistryKey& k) {
                        // Binary is the right type for a date; only the length is wrong.
                        k.WriteBinary(u"ModifiedValue", {1, 2, 3, 4, 5, 6, 7});
                      }},
        WrongTypeCase{
            "DateAsText", u"PhotoValue",
            [](platform::RegistryKey& k) { k.WriteString(u"PhotoValue", u"2024-01-01"); }},
        WrongTypeCase{"IntegerAsText", u"NameList",
                      [](platform::RegistryKey& k) { k.WriteString(u"NameList", u"30"); }},
        WrongTypeCase{"FlagAsBinary", u"DateTime",
                      [](platform::RegistryKey& k) {
                        // As a little-endian DWORD these four bytes would be 1, but the stored
                        // type decides, and nothing is converted.
                        k.WriteBinary(u"DateTime", {1, 0, 0, 0});
                      }}),
    [](const auto& test) { return std::string(test.param.name); });

// The bad value is in the global group and the good one in the file group. Hidden stays cbGrayed,
// so the global group is read before the file group and its error ends the whole read.
TEST_F(Persistence, ReadingAllStopsAtTheFirstBadGroup) {
  {
    auto store = Open();
    store->OpenKey(kGlobalKey, true)->WriteDword(u"PosMN", 5);
    store->OpenKey(kFileKey, true)->WriteDword(u"Hidden", 1);
  }
  TSettings settings;
  TFolder folders;
  TFile files;
  EXPECT_THROW(ReadAllConfig(settings, folders, files, *Open()), SettingsError);
  EXPECT_EQ(files.Hidden, cbGrayed);
  // The version is stored even though the read failed.
  EXPECT_EQ(Open()->OpenKey(u"\\Software\\Stampwise", false)->ReadString(u"Version"),
            u"9.0 BETA 4");
}

TEST_F(Persistence, TextStoredAsIntegerIsAnError) {
  Open()->OpenKey(kGlobalKey, true)->WriteDword(u"PosFIF", 5);
  TSettings settings;
  EXPECT_THROW(ReadSettingsConfig(settings, *Open()), SettingsError);
}

// The patterns of a List key are checked by type like other values, and the error names the entry
// within that key.
TEST_F(Persistence, PatternStoredAsIntegerIsAnError) {
  Open()->OpenKey(kFolderListKey, true)->WriteDword(u"List0", 5);
  TFolder folders;
  try {
    ReadFolderConfig(folders, *Open());
    FAIL() << "no error";
  } catch (const SettingsError& error) {
    EXPECT_EQ(error.ValueName(), u"List0");
  }
}

// The old settings lie under a vendor key of their own, and that whole key has to go, not just the
// settings below it.
TEST_F(Persistence, MigrationRemovesTheLegacyKeyAndStoresTheVersion) {
  {
    auto store = Open();
    store->OpenKey(u"\\Software\\Brannoc's Software\\Stampwise\\File Settings", true)
        ->WriteDword(u"ReadOnly", 1);
    store->OpenKey(u"\\Software\\Stampwise", true)->WriteString(u"Version", u"8.0");
  }
  MigrateAllConfig(*Open());
  auto store = Open();
  EXPECT_FALSE(store->KeyExists(u"\\Software\\Brannoc's Software"));
  // The parent that other programs share must stay.
  EXPECT_TRUE(store->KeyExists(u"\\Software"));
  EXPECT_EQ(store->OpenKey(u"\\Software\\Stampwise", false)->ReadString(u"Version"), u"9.0 BETA 4");
}

TEST_F(Persistence, AValueThatCannotBeWrittenIsAnErrorNamingIt) {
  // Creates the file key first, so the read-only store below can open it and fails at its first
  // value, ReadOnly. The global key is not created, which is the other case tested at the end.
  WriteFileConfig(TFile{}, *Open());
  auto read_only = Open(RegistryAccess::ReadOnly);
  try {
    WriteFileConfig(TFile{}, *read_only);
    FAIL() << "no error";
  } catch (const SettingsError& error) {
    EXPECT_EQ(error.ValueName(), u"ReadOnly");
  }
  // A key that cannot be created is skipped.
  EXPECT_NO_THROW(WriteSettingsConfig(TSettings{}, *read_only));
}

// Opening the store succeeds; the failure comes from the write, which has to save the file before
// it returns.
TEST_F(Persistence, AStoreThatCannotBeSavedIsAnError) {
  // Puts a plain file where the path needs a folder, so the save must fail whatever rights the
  // user has. The stream is a temporary, closed at the end of this statement.
  std::ofstream(dir_ / "not-a-folder") << "x";
  const std::filesystem::path impossible = dir_ / "not-a-folder" / "settings.reg";
  auto store =
      OpenRegistryFile(platform::PathFromNative(impossible.string()), RegistryAccess::ReadWrite);
  try {
    WriteSettingsConfig(TSettings{}, *store);
    FAIL() << "no error";
  } catch (const SettingsError& error) {
    EXPECT_EQ(error.ValueName(), u"");
    // With no single value to blame, the message has to tell the user which file could not be
    // saved.
    EXPECT_NE(ToUtf8(error.Message()).find(impossible.string()), std::string::npos);
  }
}

TEST_F(Persistence, UserStoreIsTheFileStampwiseRegistryNames) {
  ::setenv("STAMPWISE_REGISTRY", file_.c_str(), 1);
  // The variable is set only around the write, so other tests in this process are not redirected.
  // Reading back through Open() then proves that the user store was this very file.
  TSettings settings;
  settings.PosMN = u"5,6,0,0";
  WriteSettingsConfig(settings, *platform::OpenUserRegistry());
  ::unsetenv("STAMPWISE_REGISTRY");
  TSettings read;
  ReadSettingsConfig(read, *Open());
  EXPECT_EQ(read.PosMN, u"5,6,0,0");
}

}  // namespace
}  // namespace stampwise
