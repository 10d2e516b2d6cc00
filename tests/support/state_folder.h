#pragma once
// The user's state folder, where the program notes interrupted steps and journals, pointed at a
// folder of the test's own for the object's life: a test sees its own notes and no one else's.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace stampwise::testing {

class ScopedStateFolder {
 public:
  ScopedStateFolder();  // in a fresh temporary folder
  explicit ScopedStateFolder(const std::filesystem::path& base);
  ~ScopedStateFolder();
  ScopedStateFolder(const ScopedStateFolder&) = delete;
  ScopedStateFolder& operator=(const ScopedStateFolder&) = delete;

  // What XDG_STATE_HOME (Windows: LOCALAPPDATA) names.
  [[nodiscard]] const std::filesystem::path& base() const { return base_; }
  // The folder of the notes themselves.
  [[nodiscard]] std::filesystem::path Notes() const;
  // The names of the notes there, sorted; none when the folder is not made yet.
  [[nodiscard]] std::vector<std::string> NoteNames() const;

 private:
  std::optional<TempDir> owned_;
  std::filesystem::path base_;
  std::optional<std::string> previous_;
};

}  // namespace stampwise::testing
