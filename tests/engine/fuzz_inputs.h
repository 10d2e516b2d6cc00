#pragma once
// The engine's fuzz targets.
#include <span>

#include "fuzz/fuzz_target.h"

namespace stampwise::testing {

std::span<const FuzzTarget> EngineFuzzTargets();

}  // namespace stampwise::testing
