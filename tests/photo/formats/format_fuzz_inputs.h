#pragma once
// What each fuzz target of the photo containers does with one input: read it, plan a date
// write, apply the plan to a copy and read the copy back. The regression test replays saved
// inputs through the same steps.
#include <cstdint>
#include <span>
#include <string_view>

namespace stampwise::testing {

void RunTiffFileInput(std::span<const std::uint8_t> input);

// The runner for a fuzz target's name ("fuzz_tiff_file" and so on); null for an unknown name.
using FormatInputRunner = void (*)(std::span<const std::uint8_t>);
FormatInputRunner FormatRunnerFor(std::string_view target);

}  // namespace stampwise::testing
