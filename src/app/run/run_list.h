#pragma once
// --list-runs: the recorded runs, oldest first, one line each.
#include <ostream>

namespace stampwise::run {

void PrintRunList(std::ostream& out);

}  // namespace stampwise::run
