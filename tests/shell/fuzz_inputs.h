#pragma once
// What the selection text's fuzz target does with one input.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

// A selection text split into its verb, picked path and items; built again from those parts,
// it splits into the same parts.
void RunSelectionTextInput(std::span<const std::uint8_t> input);

std::span<const FuzzTarget> ShellFuzzTargets();

}  // namespace stampwise::testing
