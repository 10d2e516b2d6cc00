#include "app/run/selection_input.h"

#include <optional>
#include <string>

#include "app/run/options.h"
#include "platform/folder.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/selection_text_builder.h"
#include "shell/shell.h"

namespace stampwise::run {

namespace {

// Whether each path names an item; the folder of one path serves the next ones in it.
class ItemCheck {
 public:
  bool Exists(const std::u16string& path) {
    if (platform::IsDriveRoot(path)) return true;
    const std::u16string containing = platform::ContainingFolder(path);
    if (!folder_ || containing != folder_path_) {
      folder_path_ = containing;
      auto folder = platform::Folder::Open(containing);
      if (!folder.ok()) {
        folder_.reset();
        return false;
      }
      folder_ = std::move(*folder);
    }
    return folder_->Describe(platform::NamePart(path)).ok();
  }

 private:
  std::u16string folder_path_;
  std::optional<platform::Folder> folder_;
};

}  // namespace

std::u16string SelectionFromPaths(const std::vector<std::string>& paths) {
  const std::u16string folder = platform::WorkingFolder();
  if (folder.empty()) throw UsageError("cannot tell the working folder");

  std::vector<std::u16string> absolute_paths;
  ItemCheck check;
  for (const std::string& path : paths) {
    if (path.find('|') != std::string::npos) {
      throw UsageError("the path " + path + " contains '|', which a selection cannot carry");
    }
    const std::u16string absolute = AbsolutePath(platform::PathFromNative(path), folder);
    if (!check.Exists(absolute)) {
      throw UsageError("no such file or folder: " + path);
    }
    absolute_paths.push_back(absolute);
  }
  try {
    return BuildSelectionText(0, u"", absolute_paths);
  } catch (const SelectionError& failure) {
    throw UsageError(failure.what());
  }
}

std::u16string SelectionFromText(const std::string& text) { return platform::PathFromNative(text); }

}  // namespace stampwise::run
