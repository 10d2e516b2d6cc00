#pragma once
// A patch plan written into the file it was made for: a plan of one span in one write, since
// those bytes change at once; a plan whose bytes lie in several places through the recovery
// journal, so that a kill never leaves some changed and others not.
#include <cstdint>

#include "photo/patch_plan.h"
#include "platform/contents_change.h"
#include "platform/file.h"
#include "platform/status.h"

namespace stampwise {

// The change plan makes of a file of length bytes; its spans point into plan.
[[nodiscard]] platform::ContentsChange ChangeOf(const TPatchPlan& plan, std::uint64_t length);

// file must be open for reading and writing, and be length bytes long (the caller has just
// made sure); nothing is written for an empty plan.
[[nodiscard]] platform::Status WritePatchPlan(platform::File& file, const TPatchPlan& plan,
                                              std::uint64_t length);

}  // namespace stampwise
