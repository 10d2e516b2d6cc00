/*
 * Holds the options of a run as plain aggregates whose member initialisers are the defaults. TFile
 * and TFolder each carry their time-stamp rows and a filter, while TSettings holds the program's
 * own options. Date defaults come from StartTime at the moment a record is constructed, so
 * SetStartTime affects only records made afterwards. Equality is defaulted and takes in a new
 * field at once, but persistence stores that field only when its value tables name it.
 */
#pragma once
// The records that say what a run does: plain holders of values with their defaults.
#include <cstdint>
#include <string>
#include <vector>

#include "model/choice_lists.h"
#include "model/constants.h"

namespace stampwise {

// The fixed one-byte type lets the enum hold any value from 0 to 255, so a state read from the
// store need not be one of these three.
enum TCheckBoxState : std::uint8_t { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

using TStringList = std::vector<std::u16string>;

// One time-stamp row of a property tab: the entered value and the parts of it that apply, or,
// with the toggle on, the DateSource code of its list.
struct TStampRow {
  bool Date = true;
  bool Time = true;
  // The start time is one fixed value, not the current clock, so two default rows compare equal
  // however far apart they were made.
  TDateTime DT = StartTime();
  // A code and not a list position. The valid ones depend on the owner: a file row and a folder
  // row choose from different lists.
  std::int32_t List = CodeOf(DateSource::NoChanges);
  bool Toggle = false;

  bool operator==(const TStampRow&) const = default;
};

struct TFileFilter {
  bool DT = false;
  bool Attribute = false;
  TDateTime DTDateMin = StartTime();
  TDateTime DTDateMax = StartTime();
  TDateTime DTTimeMin = StartTime();
  TDateTime DTTimeMax = StartTime();
  // Unsigned here, while TStampRow::List and CodeOf are signed. The codes are not negative, so the
  // conversion keeps the value, but a direct comparison mixes signedness.
  std::uint32_t DTList = CodeOf(DateFilter::CreatedBetween);
  TCheckBoxState readonly = cbGrayed;
  TCheckBoxState Archive = cbGrayed;
  TCheckBoxState Hidden = cbGrayed;
  TCheckBoxState System = cbGrayed;
  TCheckBoxState Compress = cbGrayed;
  TCheckBoxState index = cbGrayed;
  bool Size = false;
  // The number as counted in the unit of UnitList, so neither bound means anything without that
  // code.
  std::uint32_t SizeMin = 0;
  std::uint32_t SizeMax = 0;
  std::uint32_t SizeList = CodeOf(SizeFilter::Between);
  std::uint32_t UnitList = CodeOf(SizeUnit::Bytes);
  bool name = false;
  bool NameInclude = true;
  // Kept in the store under a key of its own, one value for each pattern, apart from the other
  // filter fields.
  TStringList NameList;
  bool NameGroup = false;

  bool operator==(const TFileFilter&) const = default;
};

// The file filter without the size fields and NameGroup. It is a separate type, so a change to the
// shared fields has to be made in both.
struct TFolderFilter {
  bool DT = false;
  bool Attribute = false;
  TDateTime DTDateMin = StartTime();
  TDateTime DTDateMax = StartTime();
  TDateTime DTTimeMin = StartTime();
  TDateTime DTTimeMax = StartTime();
  std::uint32_t DTList = CodeOf(DateFilter::CreatedBetween);
  TCheckBoxState readonly = cbGrayed;
  TCheckBoxState Archive = cbGrayed;
  TCheckBoxState Hidden = cbGrayed;
  TCheckBoxState System = cbGrayed;
  TCheckBoxState Compress = cbGrayed;
  TCheckBoxState index = cbGrayed;
  bool name = false;
  bool NameInclude = true;
  TStringList NameList;

  bool operator==(const TFolderFilter&) const = default;
};

struct TFile {
  TCheckBoxState Archive = cbGrayed;
  TCheckBoxState System = cbGrayed;
  TCheckBoxState Hidden = cbGrayed;
  TCheckBoxState readonly = cbGrayed;
  TCheckBoxState Compress = cbGrayed;
  TCheckBoxState index = cbGrayed;
  bool DateTime = false;
  TStampRow Created;
  TStampRow Modified;
  TStampRow Accessed;
  // Only the two flags differ from the other rows; DT, List and Toggle keep the defaults of
  // TStampRow. Designated initialisers must follow the order of declaration there.
  TStampRow Photo{.Date = false, .Time = false};
  // The default range runs from 1980 to the start time. The date and time bounds are separate full
  // TDateTime values, each with both parts filled.
  TDateTime RandomDateMin = DefaultMinDate;
  TDateTime RandomDateMax = DefaultMaxDate();
  TDateTime RandomTimeMin = DefaultMinDate;
  TDateTime RandomTimeMax = DefaultMaxDate();
  bool RandomStrict = true;
  // A NameCase code, despite sharing its name with Filter.NameList, which is the list of patterns.
  std::int32_t NameList = CodeOf(NameCase::NoChanges);
  // Signed, so that an offset can go back in time; the store holds it as a dword with the same
  // bits.
  std::int32_t OffsetYear = 0;
  std::int32_t OffsetMonth = 0;
  std::int32_t OffsetDay = 0;
  std::int32_t OffsetHour = 0;
  std::int32_t OffsetMinute = 0;
  std::int32_t OffsetSecond = 0;
  bool Limit = false;
  TDateTime LimitDateMin = DefaultMinDate;
  TDateTime LimitDateMax = DefaultMaxDate();
  TDateTime LimitTimeMin = DefaultMinDate;
  TDateTime LimitTimeMax = DefaultMaxDate();
  bool LimitMinForce = false;
  bool LimitMaxForce = false;
  bool MaskDay = true;
  bool MaskMonth = true;
  bool MaskYear = true;
  bool MaskHour = true;
  bool MaskMinute = true;
  bool MaskSecond = true;
  // The user's pattern of the date in names; empty for the built-in layouts alone.
  std::u16string DatePattern;
  TFileFilter Filter;

  bool operator==(const TFile&) const = default;
};

// Differs from TFile in having SubDir and Offset and no Photo row. The order of members differs
// too, so positional initialisers cannot be carried from one to the other.
struct TFolder {
  TCheckBoxState Archive = cbGrayed;
  TCheckBoxState System = cbGrayed;
  TCheckBoxState Hidden = cbGrayed;
  TCheckBoxState readonly = cbGrayed;
  TCheckBoxState Compress = cbGrayed;
  TCheckBoxState index = cbGrayed;
  bool SubDir = false;
  TFolderFilter Filter;
  bool DateTime = false;
  bool Offset = false;  // stored and restored; nothing else reads it
  TStampRow Created;
  TStampRow Modified;
  TStampRow Accessed;
  bool MaskYear = true;
  bool MaskMonth = true;
  bool MaskDay = true;
  bool MaskHour = true;
  bool MaskMinute = true;
  bool MaskSecond = true;
  // The user's pattern of the date in names; empty for the built-in layouts alone.
  std::u16string DatePattern;
  TDateTime RandomDateMin = DefaultMinDate;
  TDateTime RandomDateMax = DefaultMaxDate();
  TDateTime RandomTimeMin = DefaultMinDate;
  TDateTime RandomTimeMax = DefaultMaxDate();
  bool RandomStrict = true;
  std::int32_t NameList = CodeOf(NameCase::NoChanges);
  bool Limit = false;
  TDateTime LimitDateMin = DefaultMinDate;
  TDateTime LimitDateMax = DefaultMaxDate();
  TDateTime LimitTimeMin = DefaultMinDate;
  TDateTime LimitTimeMax = DefaultMaxDate();
  bool LimitMinForce = false;
  bool LimitMaxForce = false;
  std::int32_t OffsetYear = 0;
  std::int32_t OffsetMonth = 0;
  std::int32_t OffsetDay = 0;
  std::int32_t OffsetHour = 0;
  std::int32_t OffsetMinute = 0;
  std::int32_t OffsetSecond = 0;

  bool operator==(const TFolder&) const = default;
};

struct TSettings {
  // WriteAllConfig asks this flag and the next before it touches the stored file and folder
  // groups; reading ignores both.
  bool FileSave = true;
  bool FolderSave = true;
  bool OtherIcon = true;     // for the shell extension's menu; the program only stores it
  bool OtherCurrent = true;  // likewise
  bool OtherSaved = true;    // likewise
  bool OtherDetail = true;
  bool OtherReport = true;
  bool OtherConfirm = true;
  std::u16string PosMN;
  std::u16string PosFIF;
  std::u16string PosFOF;
  std::u16string PosREP;

  bool operator==(const TSettings&) const = default;
};

}  // namespace stampwise
