/*
 * Holds the flags and counters of a run and tracks the oldest and newest stamps of the files fed
 * to it. Initialze starts a run; ONInitialize starts a tracking, ONAddDT feeds it and the two
 * getters read it. The resets are independent: neither touches what the other sets. Until ONAddDT
 * sets ONDTChanged, the getters return only the starting limits.
 */
#include "engine/run_state.h"

#include "engine/name_case.h"
#include "engine/stamp_request.h"
#include "model/constants.h"
#include "platform/clock.h"

namespace stampwise {

namespace {

bool ChangesFileAttributes(const TFile& files, bool is_ntfs) {
  if (files.readonly != cbGrayed || files.Hidden != cbGrayed || files.Archive != cbGrayed ||
      files.System != cbGrayed) {
    return true;
  }
  // Compression and indexing count only on NTFS; elsewhere, these settings alone ask for no scan.
  return is_ntfs && (files.Compress != cbGrayed || files.index != cbGrayed);
}

bool ChangesFileStamps(const TFile& files) {
  return files.DateTime && (AsksStampChange(files.Created) || AsksStampChange(files.Modified) ||
                            AsksStampChange(files.Accessed) || AsksStampChange(files.Photo));
}

// Compared to the millisecond; the same value, as most items of a folder bring, is neither.
void KeepOlder(TDateTime& oldest, TDateTime value) {
  if (value != oldest && ToMilliseconds(value) < ToMilliseconds(oldest)) oldest = value;
}

void KeepNewer(TDateTime& newest, TDateTime value) {
  if (value != newest && ToMilliseconds(value) > ToMilliseconds(newest)) newest = value;
}

}  // namespace

TRun::TRun() : MNTimer(platform::LocalNow()) { ONInitialize(); }

void TRun::Initialze(const TFile& files, const TFolder& folders, bool is_ntfs) {
  // Simulate and Changed keep their values: TUndo::Execute calls this first and reads Simulate
  // afterwards.
  Canceled = false;
  Processing = true;
  FIFailed = FOFailed = FISuccess = FOSuccess = FIExclude = FOExclude = 0;
  MNTimer = platform::LocalNow();
  do_file_scan_ = ChangesFileAttributes(files, is_ntfs) || AsksNameCase(files.NameList) ||
                  ChangesFileStamps(files) || RedatesFolderFromFiles(folders);
}

void TRun::ONInitialize() {
  // The limits start reversed, oldest at the latest date and newest at the earliest, so the first
  // file's stamps within them replace both.
  FICreatedOld = FIModifiedOld = FIAccessedOld = LatestDate;
  FICreatedNew = FIModifiedNew = FIAccessedNew = EarliestDate;
  ONDTChanged = false;
}

void TRun::ONAddDT(TDateTime P_Created, TDateTime P_Modified, TDateTime P_Accessed) {
  ONDTChanged = true;
  // Each stamp is tracked by itself, so the oldest created and the oldest modified time may come
  // from different files.
  KeepOlder(FICreatedOld, P_Created);
  KeepOlder(FIModifiedOld, P_Modified);
  KeepOlder(FIAccessedOld, P_Accessed);
  KeepNewer(FICreatedNew, P_Created);
  KeepNewer(FIModifiedNew, P_Modified);
  KeepNewer(FIAccessedNew, P_Accessed);
}

void TRun::ONGetOldestDT(TDateTime& P_Created, TDateTime& P_Modified, TDateTime& P_Accessed) const {
  P_Created = FICreatedOld;
  P_Modified = FIModifiedOld;
  P_Accessed = FIAccessedOld;
}

void TRun::ONGetNewestDT(TDateTime& P_Created, TDateTime& P_Modified, TDateTime& P_Accessed) const {
  P_Created = FICreatedNew;
  P_Modified = FIModifiedNew;
  P_Accessed = FIAccessedNew;
}

}  // namespace stampwise
