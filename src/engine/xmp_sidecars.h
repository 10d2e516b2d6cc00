#pragma once
// The XMP sidecar files of a photo (NAME.EXT.xmp and NAME.xmp beside it, either spelled .xmp or
// .XMP): part of the photo's item when its date is written. They are found through the photo's
// folder, never by a path, and each is written once per run, even when two photos share it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "photo/date_time_tag_value.h"
#include "photo/xmp_sidecar.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/status.h"

namespace stampwise {

class ItemRecorder;

// True for a name that ends in .xmp, in any case.
[[nodiscard]] bool IsXmpSidecarName(std::u16string_view name);

// The sidecars a run has written, and the folders it found holding none.
class SidecarLedger {
 public:
  [[nodiscard]] bool Contains(const platform::FileIdentity& sidecar) const;
  void Add(const platform::FileIdentity& sidecar);
  // In the order they were written.
  [[nodiscard]] const std::vector<platform::FileIdentity>& Written() const { return written_; }

  // Whether folder holds no file named as a sidecar is, as its listing says while the folder
  // stays as it was listed: a folder of many photos is listed once instead of looked up four
  // times a photo. One that changed since is not listed again (a run renaming its photos
  // changes it every time), and is looked up name by name.
  [[nodiscard]] bool HoldsNoSidecar(const platform::Folder& folder);

 private:
  struct ListedFolder {
    platform::FileIdentity identity;
    platform::Folder::ContentsStamp stamp;
    bool holds_none = false;
    bool changed = false;
  };
  std::vector<platform::FileIdentity> written_;
  std::vector<ListedFolder> listed_;
};

// The regular files beside the photo named photo_name that are its sidecars, each once, and none
// the ledger holds.
[[nodiscard]] std::vector<platform::DirectoryEntry> FindSidecars(const platform::Folder& folder,
                                                                 std::u16string_view photo_name,
                                                                 SidecarLedger& ledger);

// Sidecars opened and read, their new contents made: nothing is written until Write.
class SidecarWrites {
 public:
  // The reason when one cannot be opened or read, is larger than a packet is read, or does not
  // parse. recorder (when given) is told of every change of a sidecar's bytes before it is made.
  [[nodiscard]] static platform::Result<SidecarWrites> Prepare(
      const platform::Folder& folder, const std::vector<platform::DirectoryEntry>& sidecars,
      const TMirroredDates& dates, TDateTimeTagValue date, ItemRecorder* recorder = nullptr);

  // Writes each through the recovery journal (a sidecar may grow) and gives it back the stamps
  // it had, to the nanosecond; when one fails, those written before are put back and its reason
  // returned.
  [[nodiscard]] platform::Status Write();
  // Puts back what Write wrote, when the photo itself could not be written.
  void PutBack();
  void RecordIn(SidecarLedger& ledger) const;

 private:
  struct Sidecar {
    platform::File file;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
    platform::StampWrite stamps;
    bool written = false;
  };
  std::vector<Sidecar> sidecars_;
};

}  // namespace stampwise
