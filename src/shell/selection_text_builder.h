#pragma once
// The selection text as the launcher builds it: the verb digit, a separator, for verb 1 the
// picked path, then every path, each path closed by a vertical bar.
#include <string>
#include <vector>

namespace stampwise {

// Throws SelectionError naming a path that holds a vertical bar (it cannot be handed over)
// or is empty, and for a verb other than 0, 1 and 2.
std::u16string BuildSelectionText(int verb, const std::u16string& picked,
                                  const std::vector<std::u16string>& paths);

// path made absolute against folder (itself absolute), without empty or "." components and
// without a closing delimiter. ".." stays: a link may make it mean another folder.
std::u16string AbsolutePath(const std::u16string& path, const std::u16string& folder);

}  // namespace stampwise
