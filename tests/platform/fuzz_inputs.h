#pragma once
// What each fuzz target of the portable platform code's parsers does with one input.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

// A settings file read, written and read again: the second reading holds the same keys and
// values, and writing that gives the same bytes.
void RunRegFileInput(std::span<const std::uint8_t> input);
// Keys and values made from the input, written and read back unchanged.
void RunRegWriterInput(std::span<const std::uint8_t> input);

std::span<const FuzzTarget> PlatformFuzzTargets();

}  // namespace stampwise::testing
