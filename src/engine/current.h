#pragma once
// TCurrent: the engine's picture of the one item it is working on.
#include <cstdint>
#include <optional>
#include <string>

#include "model/records.h"
#include "platform/file_system.h"
#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

class TRun;
class RandomSource;
class SidecarLedger;
class ItemRecorder;

// Whether a snapshot of a photo reads its date from the file, or only what its entry tells (all
// the analysis of a selection needs).
enum class PhotoDateRead : bool { Read, Skip };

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
  // A link (a file link or a folder link), changed itself and never read through.
  bool IsLink = false;
  // A row takes the date in the name and the name holds none: that row left the stamp alone.
  bool NameHoldsNoDate = false;

  // Where the item is: the open folder that lists it, and its identity as read there. Every
  // write reaches the item through them, never through its path.
  std::optional<platform::Folder> Parent;
  platform::FileIdentity Identity;
  // The entry as it was listed, to the nanosecond: what a run's record keeps of the item.
  platform::DirectoryEntry AsListed;
  // Why the item could not be read as it was listed (it vanished, was replaced, or a folder
  // could not be opened); such an item fails without a write.
  std::error_code ReadFailure;

  // Fills the snapshot from the disk; false when the item cannot be found.
  bool ReadInfo(const std::u16string& P_Name, PhotoDateRead photo_date = PhotoDateRead::Read);
  // The same from the entry of P_Name that the listing of parent has just returned.
  void ReadInfo(const platform::Folder& parent, const std::u16string& P_Name,
                const platform::DirectoryEntry& entry,
                PhotoDateRead photo_date = PhotoDateRead::Read);
  // False when the filter of the item's kind excludes it.
  [[nodiscard]] bool FilterInfo(const TFile& files, const TFolder& folders) const;
  // Turns the values as read into the values they should become.
  void ModifyInfo(const TFile& files, const TFolder& folders, const TRun& run,
                  RandomSource& random);
  // Stores the computed values; the reason the system gave when the item failed.
  [[nodiscard]] platform::Status WriteInfo(const TFile& files, const TFolder& folders);
  // The same within a run, whose ledger tells the XMP sidecars written already; a run's
  // record, when given, learns of every write first.
  [[nodiscard]] platform::Status WriteInfo(const TFile& files, const TFolder& folders,
                                           SidecarLedger& sidecars,
                                           ItemRecorder* recorder = nullptr);
  // The three stamps as they are to be written, to the whole second, except that one the run
  // leaves as read goes back exactly as read; the created time only when it differs from the
  // one read.
  [[nodiscard]] platform::Result<platform::StampWrite> ItemTimes() const;
};

}  // namespace stampwise
