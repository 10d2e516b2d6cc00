#pragma once
// Whether the settings of one time stamp ask for a change.
#include <cstdint>

#include "model/choice_lists.h"
#include "model/records.h"

namespace stampwise {

// A stamp changes when its source list is used (toggle on, a code other than "No changes") or,
// with the toggle off, when its entered date or time is applied.
inline bool AsksStampChange(bool toggle, std::int32_t list, bool date, bool time) {
  return toggle ? list != CodeOf(DateSource::NoChanges) : (date || time);
}

inline bool AsksPhotoDateChange(const TFile& files) {
  return files.DateTime &&
         AsksStampChange(files.PhotoToggle, files.PhotoList, files.PhotoDate, files.PhotoTime);
}

// "Redate with newest file" and "Redate with oldest file": the folder stamp is taken from the
// files directly inside the folder.
inline bool RedatesFromFiles(bool toggle, std::int32_t list) {
  return toggle &&
         (list == CodeOf(DateSource::NewestFile) || list == CodeOf(DateSource::OldestFile));
}

inline bool RedatesFolderFromFiles(const TFolder& folders) {
  return RedatesFromFiles(folders.CreatedToggle, folders.CreatedList) ||
         RedatesFromFiles(folders.ModifiedToggle, folders.ModifiedList) ||
         RedatesFromFiles(folders.AccessedToggle, folders.AccessedList);
}

}  // namespace stampwise
