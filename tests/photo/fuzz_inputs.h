#pragma once
// What each fuzz target does with one input; the regression test replays saved inputs through it.
#include <cstdint>
#include <span>
#include <string_view>

namespace stampwise::testing {

void RunSegmentsInput(std::span<const std::uint8_t> input);
void RunTiffInput(std::span<const std::uint8_t> input);
void RunJpegLoadInput(std::span<const std::uint8_t> input);
void RunXmpInput(std::span<const std::uint8_t> input);
void RunRewriteInput(std::span<const std::uint8_t> input);
// Patches a file holding the input in place: afterwards it reads back the new dates, or, when
// the patch was refused, it is byte for byte the input.
void RunPatchInput(std::span<const std::uint8_t> input);

// The runner for a fuzz target's name ("fuzz_xmp" and so on); null for an unknown name.
using InputRunner = void (*)(std::span<const std::uint8_t>);
InputRunner RunnerFor(std::string_view target);

}  // namespace stampwise::testing
