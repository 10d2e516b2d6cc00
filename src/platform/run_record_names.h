#pragma once
// The names of run records, alike for every backend: the UTC time a record was made, to the
// microsecond, so that they sort in the order the runs were made.
#include <chrono>
#include <string>
#include <string_view>

namespace stampwise::platform {

// Only names of this form are opened or removed: no path can be smuggled through one.
bool IsRunRecordName(std::string_view name);

std::string RunRecordNameAt(std::chrono::system_clock::time_point time);

}  // namespace stampwise::platform
