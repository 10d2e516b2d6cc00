#pragma once
// Whether the settings of one time stamp ask for a change.
#include <cstdint>

#include "model/choice_lists.h"
#include "model/records.h"

namespace stampwise {

// A stamp changes when its source list is used (toggle on, a code other than "No changes") or,
// with the toggle off, when its entered date or time is applied.
inline bool AsksStampChange(const TStampRow& row) {
  return row.Toggle ? row.List != CodeOf(DateSource::NoChanges) : (row.Date || row.Time);
}

inline bool AsksPhotoDateChange(const TFile& files) {
  return files.DateTime && AsksStampChange(files.Photo);
}

// "Redate with newest file" and "Redate with oldest file": the folder stamp is taken from the
// files directly inside the folder.
inline bool RedatesFromFiles(const TStampRow& row) {
  return row.Toggle &&
         (row.List == CodeOf(DateSource::NewestFile) || row.List == CodeOf(DateSource::OldestFile));
}

inline bool RedatesFolderFromFiles(const TFolder& folders) {
  return RedatesFromFiles(folders.Created) || RedatesFromFiles(folders.Modified) ||
         RedatesFromFiles(folders.Accessed);
}

}  // namespace stampwise
