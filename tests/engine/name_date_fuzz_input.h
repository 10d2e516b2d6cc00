#pragma once
// What the file-name date fuzz target does with one input: a pattern, a NUL byte and a name, or
// only a name.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

void RunNameDateInput(std::span<const std::uint8_t> input);

}  // namespace stampwise::testing
