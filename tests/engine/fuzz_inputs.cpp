#include "engine/fuzz_inputs.h"

#include "engine/name_date_fuzz_input.h"

namespace stampwise::testing {

std::span<const FuzzTarget> EngineFuzzTargets() {
  static constexpr FuzzTarget kTargets[] = {{"fuzz_name_date", RunNameDateInput}};
  return kTargets;
}

}  // namespace stampwise::testing
