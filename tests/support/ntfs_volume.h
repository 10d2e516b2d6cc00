#pragma once
// A real NTFS volume for one test: a 16 MiB image formatted with mkntfs and mounted through
// FUSE by ntfs-3g, unmounted and removed when the object goes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace stampwise::testing {

class NtfsVolume {
 public:
  enum class Driver {
    kCaseSensitive,  // ntfs-3g, user extended attributes on
    kIgnoreCase,     // lowntfs-3g -o ignore_case: names are found in any letter case
  };

  // False, with the reason in why, when FUSE or the NTFS tools are missing here.
  static bool Available(std::string& why);

  explicit NtfsVolume(Driver driver = Driver::kCaseSensitive);
  ~NtfsVolume();
  NtfsVolume(const NtfsVolume&) = delete;
  NtfsVolume& operator=(const NtfsVolume&) = delete;

  // The mount point: the root folder of the volume.
  [[nodiscard]] const std::filesystem::path& root() const { return mount_point_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const {
    return mount_point_ / name;
  }

  // Unmounts and mounts the same image again, to see what was stored or to change driver.
  void Remount(Driver driver);
  // Takes the volume away, as an unplugged disk, and puts it back.
  void Unmount();
  void Mount(Driver driver);

 private:
  TempDir folder_;
  std::filesystem::path image_;
  std::filesystem::path mount_point_;
  int driver_ = -1;  // the process id of the FUSE driver while mounted
};

// What the volume stores for an item, read past the code under test: the attribute bits
// (system.ntfs_attrib_be) and the created time as a file time (system.ntfs_crtime_be);
// nullopt when the item has none.
std::optional<std::uint32_t> StoredNtfsAttributes(const std::filesystem::path& path);
std::optional<std::uint64_t> StoredNtfsCreatedTime(const std::filesystem::path& path);

}  // namespace stampwise::testing
