/*
 * Lets libFuzzer drive RunSetValueInput with one byte range per call.
 */
#include <cstddef>
#include <cstdint>

#include "model/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stampwise::testing::RunSetValueInput({data, size});
  return 0;
}
