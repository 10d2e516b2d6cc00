/*
 * Fills one item's log record from TCurrent. AddOldInfo and AddNewInfo each copy what current
 * holds at the moment of the call, so the caller's timing decides what counts as old and new. The
 * raw values are filled on each call, the display texts only while KeepsTexts is set.
 */
#include "engine/log.h"

#include "engine/log_text.h"
#include "engine/name_case.h"

namespace stampwise {

namespace {

void FillLogData(TLogData& data, const TCurrent& current, const TFile& files,
                 const TFolder& folders) {
  // Reset first, as both are set only under a condition below: a refilled record would otherwise
  // show an earlier item's.
  data.PhotoDT = u"-";
  data.NameCase = u"-";
  data.Attributes = AttributeText(current.Attributes);
  if (AsksNameCase(files.NameList) || AsksNameCase(folders.NameList))
    data.NameCase = current.FullName;
  if (current.HasExif) data.PhotoDT = DateTimeText(current.Photo);
  data.CreatedDT = DateTimeText(current.CreatedDT);
  data.ModifiedDT = DateTimeText(current.ModifiedDT);
  data.AccessedDT = DateTimeText(current.AccessedDT);
}

// In place: the name's space is kept from item to item.
void FillValues(TLogValues& values, const TCurrent& current) {
  values.FullName = current.FullName;
  values.Attributes = current.Attributes;
  values.CreatedDT = current.CreatedDT;
  values.ModifiedDT = current.ModifiedDT;
  values.AccessedDT = current.AccessedDT;
  // HasExif decides, not Photo, which can hold a time even when the item has no EXIF date.
  values.PhotoDT = current.HasExif ? std::optional<TDateTime>(current.Photo) : std::nullopt;
}

}  // namespace

void TLog::Initialize(const std::u16string& P_FullName) {
  // Old, New and both sets of values are not cleared here; they keep their contents until the Add
  // calls overwrite them.
  Success = false;
  Failure.clear();
  NameHoldsNoDate = false;
  FullName = P_FullName;
}

void TLog::AddOldInfo(const TCurrent& current, const TFile& files, const TFolder& folders) {
  if (KeepsTexts) FillLogData(Old, current, files, folders);
  FillValues(OldValues, current);
}

void TLog::AddNewInfo(const TCurrent& current, const TFile& files, const TFolder& folders) {
  if (KeepsTexts) FillLogData(New, current, files, folders);
  FillValues(NewValues, current);
  NameHoldsNoDate = current.NameHoldsNoDate;
}

}  // namespace stampwise
