#pragma once
// What a fuzz target does with one input, under the target's name: the fuzz programs and the
// tests that replay saved inputs run the same steps.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stampwise::testing {

using FuzzRunner = void (*)(std::span<const std::uint8_t> input);

struct FuzzTarget {
  std::string_view name;  // "fuzz_xmp": the fuzz program and the folder of its saved inputs
  FuzzRunner run;
};

// A broken promise of the code under test: crash, so that the fuzzer keeps the input.
inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// The input as text: UTF-16LE code units after the byte-order mark FF FE (every unit, unpaired
// surrogates too, can be reached), else UTF-8, so that seeds can be written as plain text.
std::u16string FuzzText(std::span<const std::uint8_t> input);

// Reads values off the front of an input, giving zeros once it is used up.
class InputReader {
 public:
  explicit InputReader(std::span<const std::uint8_t> input) : input_(input) {}

  [[nodiscard]] bool Empty() const { return input_.empty(); }
  [[nodiscard]] std::uint8_t Byte();
  [[nodiscard]] std::uint32_t Uint32();
  // A byte count, then that many bytes.
  [[nodiscard]] std::vector<std::uint8_t> Bytes();
  // A count of code units, then that many UTF-16LE units.
  [[nodiscard]] std::u16string Text();

 private:
  std::span<const std::uint8_t> input_;
};

}  // namespace stampwise::testing
