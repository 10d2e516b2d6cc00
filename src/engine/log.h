#pragma once
// TLog: the old and new values of the item just processed, as display text.
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "engine/current.h"

namespace stampwise {

struct TLogData {
  std::u16string Attributes = u"-";
  std::u16string NameCase = u"-";
  std::u16string CreatedDT = u"-";
  std::u16string ModifiedDT = u"-";
  std::u16string AccessedDT = u"-";
  std::u16string PhotoDT = u"-";
};

// The same values as data, to the millisecond, for a line that says what changed.
struct TLogValues {
  std::u16string FullName;
  std::uint32_t Attributes = 0;
  TDateTime CreatedDT = 0;
  TDateTime ModifiedDT = 0;
  TDateTime AccessedDT = 0;
  std::optional<TDateTime> PhotoDT;  // when the item has an EXIF date
};

struct TLog {
  bool Success = false;
  // Why the item failed, as the system (or the check that refused to write) gave it.
  std::error_code Failure;
  std::u16string FullName = u"-";
  TLogData Old;
  TLogData New;
  TLogValues OldValues;
  TLogValues NewValues;
  // A row was to take the date in the item's name, and the name holds none.
  bool NameHoldsNoDate = false;
  // Old and New are filled for the report rows; a run that makes none leaves them as they are.
  bool KeepsTexts = true;

  void Initialize(const std::u16string& P_FullName);
  void AddOldInfo(const TCurrent& current, const TFile& files, const TFolder& folders);
  void AddNewInfo(const TCurrent& current, const TFile& files, const TFolder& folders);
};

}  // namespace stampwise
