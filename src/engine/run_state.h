#pragma once
// TRun: state and counters of a run, and the newest/oldest tracking of a folder's files.
#include <cstdint>

#include "model/records.h"

namespace stampwise {

class TRun {
 public:
  TRun();

  bool Changed = false;
  bool Simulate = false;
  bool Canceled = false;
  bool Processing = false;
  bool StartInit = false;
  bool ONDTChanged = false;
  std::uint32_t FIFailed = 0;
  std::uint32_t FOFailed = 0;
  std::uint32_t FISuccess = 0;
  std::uint32_t FOSuccess = 0;
  std::uint32_t FIExclude = 0;
  std::uint32_t FOExclude = 0;
  TDateTime MNTimer = 0;

  [[nodiscard]] bool DoFileScan() const { return do_file_scan_; }

  // Resets the run state and decides DoFileScan (is_ntfs: the selection lies on NTFS).
  void Initialze(const TFile& files, const TFolder& folders, bool is_ntfs);
  void ONInitialize();
  void ONAddDT(TDateTime P_Created, TDateTime P_Modified, TDateTime P_Accessed);
  void ONGetOldestDT(TDateTime& P_Created, TDateTime& P_Modified, TDateTime& P_Accessed) const;
  void ONGetNewestDT(TDateTime& P_Created, TDateTime& P_Modified, TDateTime& P_Accessed) const;

 private:
  bool do_file_scan_ = false;
  TDateTime FICreatedOld = 0;
  TDateTime FIModifiedOld = 0;
  TDateTime FIAccessedOld = 0;
  TDateTime FICreatedNew = 0;
  TDateTime FIModifiedNew = 0;
  TDateTime FIAccessedNew = 0;
};

}  // namespace stampwise
