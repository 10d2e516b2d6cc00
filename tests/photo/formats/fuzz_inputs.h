#pragma once
// What each fuzz target of the photo containers does with one input: read it, plan a date
// write, apply the plan to a copy, read the copy back and plan again. The regression test
// replays the seeds and the saved inputs through the same steps.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

void RunTiffFileInput(std::span<const std::uint8_t> input);
void RunHeifInput(std::span<const std::uint8_t> input);
void RunPngInput(std::span<const std::uint8_t> input);
void RunWebpInput(std::span<const std::uint8_t> input);
void RunQuickTimeInput(std::span<const std::uint8_t> input);
// An ISO 8601 date text: read, and written again in its form at its length.
void RunIsoDateInput(std::span<const std::uint8_t> input);

// Every target of the photo containers, by name ("fuzz_tiff_file" and so on).
std::span<const FuzzTarget> PhotoFormatFuzzTargets();

}  // namespace stampwise::testing
