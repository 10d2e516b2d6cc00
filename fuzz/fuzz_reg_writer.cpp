/*
 * Forwards each libFuzzer input unchanged to RunRegWriterInput.
 */
#include <cstddef>
#include <cstdint>

#include "platform/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stampwise::testing::RunRegWriterInput({data, size});
  return 0;
}
