#pragma once
// Points the hand-off at a private runtime folder of one test, so tests may run side by side.
#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace stampwise::testing {

class HandoffRuntime {
 public:
  HandoffRuntime() {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) previous_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  ~HandoffRuntime() {
    if (previous_) {
      ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  HandoffRuntime(const HandoffRuntime&) = delete;
  HandoffRuntime& operator=(const HandoffRuntime&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return runtime_.path(); }
  [[nodiscard]] std::filesystem::path folder() const { return runtime_.path() / "stampwise"; }
  [[nodiscard]] std::filesystem::path socket() const { return folder() / "SWDATA_Event"; }

 private:
  TempDir runtime_;
  std::optional<std::string> previous_;
};

}  // namespace stampwise::testing
