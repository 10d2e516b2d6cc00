#pragma once
// Real volumes for one test (POSIX, as root): a tmpfs or ramfs mounted on a folder, which may be
// made read-only while the test runs, and the immutable flag of a file.
#include <filesystem>

namespace stampwise::testing {

class ScratchMount {
 public:
  // flags: mount flags beyond the type's options (MS_STRICTATIME, ...).
  ScratchMount(const std::filesystem::path& where, const char* type, const char* options,
               unsigned long flags = 0);
  ~ScratchMount();
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  // False when this process may not mount.
  [[nodiscard]] bool mounted() const { return mounted_; }
  // Mounts the volume again read-only, with what it holds; false when that is refused.
  bool MakeReadOnly();
  void Unmount();

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
};

// Sets or clears the immutable flag (chattr +i); false where the volume or the user cannot.
bool SetImmutable(const std::filesystem::path& path, bool immutable);

}  // namespace stampwise::testing
