/*
 * Hands each input from libFuzzer to RunDosAttribInput as one byte range.
 */
#include <cstddef>
#include <cstdint>

#include "platform/posix/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stampwise::testing::RunDosAttribInput({data, size});
  return 0;
}
