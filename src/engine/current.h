#pragma once
// TCurrent: the engine's picture of the one item it is working on.
#include <cstdint>
#include <optional>
#include <string>

#include "model/records.h"

namespace stampwise {

class TRun;
class RandomSource;

namespace platform {
class ItemHandle;
struct DirectoryEntry;
}  // namespace platform

struct TCurrent {
  std::u16string FullName;
  // The full path as ReadInfo found it; the writer reaches the item under it until the rename,
  // since FullName already carries the new name case and the volume may tell case apart.
  std::u16string NameAsRead;
  TDateTime CreatedDT = 0;
  // The created time as ReadInfo found it (a file time): when the one to write is the same, the
  // writer leaves it alone.
  std::optional<std::uint64_t> CreatedAsRead;
  TDateTime ModifiedDT = 0;
  TDateTime AccessedDT = 0;
  TDateTime Photo = 0;  // the date the photo was taken
  std::uint32_t Attributes = 0;
  std::uint64_t Size = 0;  // the whole size, so that the size filter judges files of 4 GiB and more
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
  // The same from the entry of P_Name that a folder enumeration has just returned.
  void ReadInfo(const std::u16string& P_Name, const platform::DirectoryEntry& entry);
  // False when the filter of the item's kind excludes it.
  bool FilterInfo(const TFile& files, const TFolder& folders) const;
  // Turns the values as read into the values they should become.
  void ModifyInfo(const TFile& files, const TFolder& folders, const TRun& run,
                  RandomSource& random);
  // Stores the computed values; false when the item failed.
  bool WriteInfo(const TFile& files, const TFolder& folders);
  // Writes the three stamps through an open handle, to the whole second.
  bool SetItemTimes(platform::ItemHandle& handle) const;
};

}  // namespace stampwise
