#pragma once
// The selection text of the plain command, built from paths given on the command line.
#include <string>
#include <vector>

namespace stampwise::run {

// Each path made absolute against the working folder and checked to exist. Throws UsageError
// for a path that holds '|', is empty or names nothing.
std::u16string SelectionFromPaths(const std::vector<std::string>& paths);

}  // namespace stampwise::run
