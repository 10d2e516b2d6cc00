/*
 * Runs RunLanguageFileInput once on each byte sequence libFuzzer supplies.
 */
#include <cstddef>
#include <cstdint>

#include "lang/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stampwise::testing::RunLanguageFileInput({data, size});
  return 0;
}
