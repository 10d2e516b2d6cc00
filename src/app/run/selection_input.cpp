/*
 * Turns what the command line names into the selection text that a run takes. SelectionFromPaths
 * checks and collects every path before it builds the text, so a single bad path ends the whole
 * request with a UsageError. SelectionFromText only decodes and looks nothing up.
 */
#include "app/run/selection_input.h"

#include <string>

#include "app/run/options.h"
#include "platform/folder_of_items.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "shell/selection_text_builder.h"
#include "shell/shell.h"

namespace stampwise::run {

namespace {

// Whether path names an item, looked up in its folder.
bool Exists(const std::u16string& path, platform::FolderOfItems& folders) {
  // A drive root has no containing folder to look it up in, so it is accepted without a lookup.
  if (platform::IsDriveRoot(path)) return true;
  const platform::Folder* containing = folders.Of(path);
  return containing != nullptr && containing->Describe(platform::NamePart(path)).ok();
}

}  // namespace

std::u16string SelectionFromPaths(const std::vector<std::string>& paths) {
  const std::u16string folder = platform::WorkingFolder();
  if (folder.empty()) throw UsageError("cannot tell the working folder");

  std::vector<std::u16string> absolute_paths;
  // The folder of one path serves the next ones in it.
  platform::FolderOfItems folders;
  for (const std::string& path : paths) {
    // '|' ends a path in the selection text, so "a|b" would be split in two there.
    if (path.find('|') != std::string::npos) {
      throw UsageError("the path " + path + " contains '|', which a selection cannot carry");
    }
    const std::u16string absolute = AbsolutePath(platform::PathFromNative(path), folder);
    if (!Exists(absolute, folders)) {
      throw UsageError("no such file or folder: " + path);
    }
    absolute_paths.push_back(absolute);
  }
  // The builder's own refusal is rethrown as UsageError, so callers have one error type to handle
  // for bad paths.
  try {
    return BuildSelectionText(0, u"", absolute_paths);
  } catch (const SelectionError& failure) {
    throw UsageError(failure.what());
  }
}

std::u16string SelectionFromText(const std::string& text) { return platform::PathFromNative(text); }

}  // namespace stampwise::run
