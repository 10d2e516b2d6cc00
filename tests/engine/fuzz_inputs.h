#pragma once
// The engine's fuzz targets; the name pattern's is here, the file-name date's in
// name_date_fuzz_input.h.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

// A pattern and a name, the input's text split at its first NUL, matched: a malformed pattern
// is refused naming itself; swapping the case of a to z in the name changes no match; a pattern
// without wildcards matches itself, and "*" every name.
void RunWildcardInput(std::span<const std::uint8_t> input);

std::span<const FuzzTarget> EngineFuzzTargets();

}  // namespace stampwise::testing
