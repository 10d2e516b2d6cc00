#pragma once
// What each fuzz target of the POSIX backend's parsers does with one input.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

// A user.DOSATTRIB value read; what it holds reads back the same from its new form. The input
// read as a value encodes to bytes that decode to it.
void RunDosAttribInput(std::span<const std::uint8_t> input);
// A mount table read; each of its mount points is the mount point of itself.
void RunMountTableInput(std::span<const std::uint8_t> input);
// A hand-off frame and reply read as the program and the launcher read them; what was read
// encodes to the same bytes.
void RunHandoffWireInput(std::span<const std::uint8_t> input);

std::span<const FuzzTarget> PosixFuzzTargets();

}  // namespace stampwise::testing
