#pragma once
// TCurrent: the engine's picture of the one item it is working on.
#include <cstdint>
#include <string>

#include "model/records.h"

namespace stampwise {

class TRun;
class RandomSource;

struct TCurrent {
  std::u16string FullName;
  TDateTime CreatedDT = 0;
  TDateTime ModifiedDT = 0;
  TDateTime AccessedDT = 0;
  TDateTime Photo = 0;  // the date the photo was taken
  std::uint32_t Attributes = 0;
  std::uint32_t Size = 0;  // saturated at 0xFFFFFFFF for files of 4 GiB and more
  bool IsFile = false;
  bool IsPhoto = false;
  bool HasExif = false;
  bool readonly = false;
  bool Hidden = false;
  bool Archive = false;
  bool System = false;
  bool Compress = false;
  bool index = false;
  bool IsDirLink = false;

  // Fills the snapshot from the disk; false when the item cannot be found.
  bool ReadInfo(const std::u16string& P_Name);
  // False when the filter of the item's kind excludes it.
  bool FilterInfo(const TFile& files, const TFolder& folders) const;
  // Turns the values as read into the values they should become.
  void ModifyInfo(const TFile& files, const TFolder& folders, const TRun& run, RandomSource& random);
  // Stores the computed values; false when the item failed.
  bool WriteInfo(const TFile& files, const TFolder& folders);
};

}  // namespace stampwise
