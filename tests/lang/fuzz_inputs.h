#pragma once
// What the language file's fuzz target does with one input.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

// A language file read and every message looked up in it: a key it lists is found, and no text
// keeps a line-break mark.
void RunLanguageFileInput(std::span<const std::uint8_t> input);

std::span<const FuzzTarget> LangFuzzTargets();

}  // namespace stampwise::testing
