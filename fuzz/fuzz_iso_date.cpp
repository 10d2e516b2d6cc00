/*
 * Passes the bytes libFuzzer generates to RunIsoDateInput, one input per call.
 */
#include <cstddef>
#include <cstdint>

#include "photo/formats/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stampwise::testing::RunIsoDateInput({data, size});
  return 0;
}
