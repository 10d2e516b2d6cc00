#pragma once
// How a backend makes and reaches the state it keeps inside Folder, File and ReplacementFile;
// only the backends include this.
#include <memory>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/replacement_file.h"

namespace stampwise::platform {

struct FolderAccess {
  static Folder Make(std::shared_ptr<const Folder::State> state) {
    return Folder(std::move(state));
  }
  static const Folder::State& Of(const Folder& folder) { return *folder.state_; }
};

struct FileAccessKey {
  static File Make(std::unique_ptr<File::State> state) { return File(std::move(state)); }
  static File::State& Of(const File& file) { return *file.state_; }
};

struct ReplacementAccess {
  static ReplacementFile Make(std::unique_ptr<ReplacementFile::State> state) {
    return ReplacementFile(std::move(state));
  }
  static ReplacementFile::State& Of(const ReplacementFile& file) { return *file.state_; }
};

}  // namespace stampwise::platform
