#pragma once
// What each fuzz target of the settings model's text parsers does with one input.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

// A window placement text read (every part 0 or more), written and read back the same, then
// restored onto a desktop.
void RunPlacementInput(std::span<const std::uint8_t> input);
// A --set assignment applied to the default settings: refused, it says why and changes nothing;
// with its names in other letter case it does the same.
void RunSetValueInput(std::span<const std::uint8_t> input);

std::span<const FuzzTarget> ModelFuzzTargets();

}  // namespace stampwise::testing
