/*
 * Points the state-folder environment variable at a chosen base folder while the object lives, and
 * puts the earlier value back when it ends. The variable belongs to the whole process, so nested
 * objects have to end in reverse order of creation.
 */
#include "support/state_folder.h"

#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>

namespace stampwise::testing {

namespace {

#ifdef _WIN32
constexpr const char* kVariable = "LOCALAPPDATA";
#else
constexpr const char* kVariable = "XDG_STATE_HOME";
#endif

void SetVariable(const std::optional<std::string>& value) {
#ifdef _WIN32
  SetEnvironmentVariableA(kVariable, value ? value->c_str() : nullptr);
#else
  if (value) {
    ::setenv(kVariable, value->c_str(), 1);
  } else {
    ::unsetenv(kVariable);
  }
#endif
}

}  // namespace

ScopedStateFolder::ScopedStateFolder() : owned_(std::in_place) {
  base_ = owned_->path();
  // Read before the variable is overwritten. If it was unset, previous_ stays empty, and the
  // destructor then unsets it again.
  if (const char* old = std::getenv(kVariable)) previous_ = old;
  SetVariable(base_.string());
}

ScopedStateFolder::ScopedStateFolder(const std::filesystem::path& base) : base_(base) {
  if (const char* old = std::getenv(kVariable)) previous_ = old;
  SetVariable(base_.string());
}

ScopedStateFolder::~ScopedStateFolder() { SetVariable(previous_); }

std::filesystem::path ScopedStateFolder::Notes() const {
#ifdef _WIN32
  return base_ / "Stampwise" / "State";
#else
  return base_ / "stampwise";
#endif
}

std::vector<std::string> ScopedStateFolder::NoteNames() const {
  std::vector<std::string> names;
  std::error_code missing;
  // Passing the error code turns a folder that does not exist into an end iterator, so the loop is
  // skipped instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(Notes(), missing)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace stampwise::testing
