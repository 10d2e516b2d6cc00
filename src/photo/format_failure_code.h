#pragma once
// The reason an item fails with when its container refuses a read or a write, as the error code
// the run log and the console show.
#include <system_error>

#include "photo/patch_plan.h"

namespace stampwise {

[[nodiscard]] const std::error_category& FormatFailureCategory();
[[nodiscard]] std::error_code FormatFailureCode(TFormatFailureKind kind);
// An XMP sidecar of the photo that does not parse.
[[nodiscard]] std::error_code SidecarDamagedCode();

}  // namespace stampwise
