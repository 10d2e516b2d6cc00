/*
 * Sends each input libFuzzer makes to RunWildcardInput as raw bytes.
 */
#include <cstddef>
#include <cstdint>

#include "engine/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stampwise::testing::RunWildcardInput({data, size});
  return 0;
}
