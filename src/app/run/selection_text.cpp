/*
 * Builds one selection text from the command line's paths, or throws UsageError at the first path
 * that holds '|' or names nothing, before any text is built.
 */
#include "app/run/selection_text.h"

#include "app/run/options.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/selection_text.h"
#include "shell/shell.h"

namespace stampwise::run {

std::u16string SelectionFromPaths(const std::vector<std::string>& paths) {
  const std::u16string folder = platform::WorkingFolder();
  if (folder.empty()) throw UsageError("cannot tell the working folder");

  std::vector<std::u16string> absolute_paths;
  for (const std::string& path : paths) {
    if (path.find('|') != std::string::npos) {
      throw UsageError("the path " + path + " contains '|', which a selection cannot carry");
    }
    const std::u16string absolute = AbsolutePath(platform::PathFromNative(path), folder);
    // A drive root is not an entry of a folder, so it skips the lookup. The message quotes the
    // path as typed, not the absolute form that was looked up.
    if (!platform::IsDriveRoot(absolute) && !platform::FindEntry(absolute)) {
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

}  // namespace stampwise::run
