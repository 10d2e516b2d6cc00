#pragma once
// What each photo fuzz target does with one input.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

void RunSegmentsInput(std::span<const std::uint8_t> input);
void RunTiffInput(std::span<const std::uint8_t> input);
void RunJpegLoadInput(std::span<const std::uint8_t> input);
void RunXmpInput(std::span<const std::uint8_t> input);
void RunRewriteInput(std::span<const std::uint8_t> input);
// Patches a file holding the input in place: afterwards it reads back the new dates, or, when
// the patch was refused, it is byte for byte the input.
void RunPatchInput(std::span<const std::uint8_t> input);

// Every photo target, by name ("fuzz_xmp" and so on).
std::span<const FuzzTarget> PhotoFuzzTargets();

}  // namespace stampwise::testing
