/*
 * Calls RunSelectionTextInput with the bytes of each libFuzzer input.
 */
#include <cstddef>
#include <cstdint>

#include "shell/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stampwise::testing::RunSelectionTextInput({data, size});
  return 0;
}
