/*
 * Gives every libFuzzer input, whatever its length, to RunNameDateInput.
 */
#include <cstddef>
#include <cstdint>

#include "engine/name_date_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stampwise::testing::RunNameDateInput({data, size});
  return 0;
}
