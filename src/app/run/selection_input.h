#pragma once
// The selection of a console run as the command line gives it: paths, or a selection text.
#include <string>
#include <vector>

namespace stampwise::run {

// The selection text of the plain command: each path made absolute against the working folder
// and checked to exist. Throws UsageError for a path that holds '|', is empty or names nothing.
std::u16string SelectionFromPaths(const std::vector<std::string>& paths);

// A selection text taken as it stands, its paths decoded as the command line's are: bytes that
// are not UTF-8 still name the item they name on disk.
std::u16string SelectionFromText(const std::string& text);

}  // namespace stampwise::run
