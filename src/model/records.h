#pragma once
// The records that say what a run does: plain holders of values with their defaults.
#include <cstdint>
#include <string>
#include <vector>

#include "model/choice_lists.h"
#include "model/constants.h"

namespace stampwise {

enum TCheckBoxState : std::uint8_t { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

using TStringList = std::vector<std::u16string>;

struct TFileFilter {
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
  bool Size = false;
  std::uint32_t SizeMin = 0;
  std::uint32_t SizeMax = 0;
  std::uint32_t SizeList = CodeOf(SizeFilter::Between);
  std::uint32_t UnitList = CodeOf(SizeUnit::Bytes);
  bool name = false;
  bool NameInclude = true;
  TStringList NameList;
  bool NameGroup = false;
};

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
};

struct TFile {
  TCheckBoxState Archive = cbGrayed;
  TCheckBoxState System = cbGrayed;
  TCheckBoxState Hidden = cbGrayed;
  TCheckBoxState readonly = cbGrayed;
  TCheckBoxState Compress = cbGrayed;
  TCheckBoxState index = cbGrayed;
  bool DateTime = false;
  bool CreatedDate = true;
  bool CreatedTime = true;
  TDateTime CreatedDT = StartTime();
  std::int32_t CreatedList = CodeOf(DateSource::NoChanges);
  bool CreatedToggle = false;
  bool ModifiedDate = true;
  bool ModifiedTime = true;
  TDateTime ModifiedDT = StartTime();
  std::int32_t ModifiedList = CodeOf(DateSource::NoChanges);
  bool ModifiedToggle = false;
  bool AccessedDate = true;
  bool AccessedTime = true;
  TDateTime AccessedDT = StartTime();
  std::int32_t AccessedList = CodeOf(DateSource::NoChanges);
  bool AccessedToggle = false;
  bool PhotoDate = false;
  bool PhotoTime = false;
  TDateTime PhotoDT = StartTime();
  std::int32_t PhotoList = CodeOf(DateSource::NoChanges);
  bool PhotoToggle = false;
  TDateTime RandomDateMin = DefaultMinDate;
  TDateTime RandomDateMax = DefaultMaxDate();
  TDateTime RandomTimeMin = DefaultMinDate;
  TDateTime RandomTimeMax = DefaultMaxDate();
  bool RandomStrict = true;
  std::int32_t NameList = CodeOf(NameCase::NoChanges);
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
  TFileFilter Filter;
};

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
  bool CreatedDate = true;
  bool ModifiedDate = true;
  bool AccessedDate = true;
  bool CreatedTime = true;
  bool ModifiedTime = true;
  bool AccessedTime = true;
  bool MaskYear = true;
  bool MaskMonth = true;
  bool MaskDay = true;
  bool MaskHour = true;
  bool MaskMinute = true;
  bool MaskSecond = true;
  TDateTime CreatedDT = StartTime();
  TDateTime ModifiedDT = StartTime();
  TDateTime AccessedDT = StartTime();
  std::int32_t CreatedList = CodeOf(DateSource::NoChanges);
  std::int32_t ModifiedList = CodeOf(DateSource::NoChanges);
  std::int32_t AccessedList = CodeOf(DateSource::NoChanges);
  bool CreatedToggle = false;
  bool ModifiedToggle = false;
  bool AccessedToggle = false;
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
};

struct TSettings {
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
};

}  // namespace stampwise
