#pragma once
// A file written under a temporary name beside the one it replaces, and put in its place in one
// step: the name always holds the old or the new complete file. A crash leaves the temporary
// name behind, noted in an intent that the next start removes.
#include <memory>
#include <span>
#include <string>

#include "platform/status.h"

namespace stampwise::platform {

class ReplacementFile {
 public:
  ReplacementFile(ReplacementFile&&) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) noexcept;
  ~ReplacementFile();  // removes the temporary name unless committed

  [[nodiscard]] Status Append(std::span<const std::uint8_t> bytes);
  // Flushes the file and puts it in place of the target name (a link there is replaced itself).
  [[nodiscard]] Status Commit();

  struct State;  // the backend's

 private:
  explicit ReplacementFile(std::unique_ptr<State> state);
  friend struct ReplacementAccess;

  std::unique_ptr<State> state_;
};

}  // namespace stampwise::platform
